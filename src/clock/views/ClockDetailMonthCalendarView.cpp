#include "clock/views/ClockDetailMonthCalendarView.h"
#include "platform/desktop/KeyNames.h"

#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailPalette.h"
#include "clock/views/ClockDetailClickableView.h"
#include "clock/views/ClockDetailPagingInput.h"
#include "clock/views/ClockDetailViewFactories.h"
#include "foundation/views/TarvelloLabel.h"
#include "platform/text/Folding.h"
#include "platform/ui/Fonts.h"

#include <QBoxLayout>
#include <QWheelEvent>

namespace tarvello {

namespace {

using platform::Date;
using platform::FontWeight;
using platform::withAlphaComponent;
namespace Palette = ClockDetailPalette;

constexpr int headerHeight = 36;
constexpr int weekdayRowHeight = 16;
constexpr int cellGap = 4;
constexpr int badgeSize = 24;

std::optional<platform::RGBAColor>
resolvedOptional(const std::optional<platform::DynamicColor>& color, const QWidget& view) {
    if (!color) {
        return platform::RGBAColor{0, 0, 0, 0};
    }
    return resolvedClockDetailColor(*color, view);
}

} // namespace

ClockDetailMonthCalendarView::ClockDetailMonthCalendarView(platform::GregorianCalendar calendar,
                                                           ClockDetailSnapshot snapshot,
                                                           platform::Date selectedDate,
                                                           Handlers handlers, QWidget* parent)
    : InsetRoundedView(parent), calendar_(std::move(calendar)), handlers_(std::move(handlers)),
      snapshot_(std::move(snapshot)), selectedDate_(calendar_.startOfDay(selectedDate)),
      monthGridHost_(new ClockDetailAnimatedContentHost(this)) {
    setCornerRadius(16);
    setStrokeInset(1);
    applyClockDetailCardAppearance(*this);
    rebuildContent();
}

void ClockDetailMonthCalendarView::rebuildContent() {
    monthGridHost_->setParent(this);
    if (currentContentView_) {
        currentContentView_->hide();
        currentContentView_->deleteLater();
        currentContentView_->setParent(nullptr);
    }
    weekdayLabels_.clear();
    dayCells_.clear();
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    stack->addWidget(makeHeader());
    stack->addWidget(makeWeekdayRow());
    auto direction = pendingNavigationDirection_;
    pendingNavigationDirection_.reset();
    monthGridHost_->setContent(makeMonthGrid(), direction);
    monthGridHost_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack->addWidget(monthGridHost_, 1);
    delete layout();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(content);
    content->show();
    monthGridHost_->show();
    currentContentView_ = content;
}

QWidget* ClockDetailMonthCalendarView::makeHeader() {
    QPointer<ClockDetailMonthCalendarView> view = this;
    auto* header = new QWidget;
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    monthLabel_ = makeClockDetailLabel(
        makeClockDetailTemplateFormatter("MMMM").string(snapshot_.referenceDate),
        platform::systemFont(24, FontWeight::semibold), Palette::primaryText());
    title->addWidget(monthLabel_, 0, Qt::AlignBottom);
    auto* year = makeClockDetailTintedPill(
        makeClockDetailTemplateFormatter("y").string(snapshot_.referenceDate), Palette::accent(),
        *this);
    yearLabel_ = year->findChild<TarvelloLabel*>();
    title->addWidget(year, 0, Qt::AlignBottom);
    row->addLayout(title);
    row->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    todayButton_ =
        makeClockDetailActionButton("Today", Palette::today(), [view](ClockDetailActionButton&) {
            if (view && view->handlers_.selectDate) {
                view->handlers_.selectDate(view->calendar_.startOfDay(clockDetailCurrentDate()));
            }
        });
    todayButton_->setToolTip(QString::fromStdString(platform::keyText("Today (⌘T)")));
    todayButton_->setVisible(!calendar_.isDateInSameDay(selectedDate_, clockDetailCurrentDate()));
    actions->addWidget(todayButton_, 0, Qt::AlignVCenter);
    auto icon = [&](const char* symbol, const char* tip, ClockDetailActionButton::Handler press) {
        auto* button = makeClockDetailIconButton(symbol, std::move(press));
        button->setFixedSize(24, 24);
        button->setToolTip(QString::fromStdString(platform::keyText(tip)));
        actions->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    openInCalendarButton_ = icon(
        "arrow.up.forward.app", "Open in Calendar (⌘Return)", [view](ClockDetailActionButton&) {
            if (view && view->handlers_.openApp) {
                view->handlers_.openApp(
                    {ClockDetailLaunchTarget::CalendarDate{view->selectedDate_}});
            }
        });
    previousButton_ =
        icon("chevron.left", "Previous month (⌘Left)", [view](ClockDetailActionButton&) {
            if (view) {
                view->page(-1);
            }
        });
    nextButton_ = icon("chevron.right", "Next month (⌘Right)", [view](ClockDetailActionButton&) {
        if (view) {
            view->page(1);
        }
    });
    row->addLayout(actions);
    return header;
}

QWidget* ClockDetailMonthCalendarView::makeWeekdayRow() {
    auto* weekdays = new QWidget;
    weekdays->setFixedHeight(weekdayRowHeight);
    auto* row = new QHBoxLayout(weekdays);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(cellGap);
    for (const auto& symbol : snapshot_.weekdaySymbols) {
        auto* label = makeClockDetailLabel(platform::uppercased(symbol),
                                           platform::monospacedSystemFont(9, FontWeight::bold),
                                           Palette::tertiaryText());
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label, 1);
        weekdayLabels_.push_back(label);
    }
    return weekdays;
}

QWidget* ClockDetailMonthCalendarView::makeMonthGrid() {
    auto* grid = new QWidget;
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (std::size_t index = 0; index < snapshot_.weeks.size(); ++index) {
        rows->addWidget(makeWeekRow(snapshot_.weeks[index], index == 0), 1);
    }
    return grid;
}

QWidget*
ClockDetailMonthCalendarView::makeWeekRow(const std::vector<ClockDetailSnapshot::CalendarDay>& week,
                                          bool isFirst) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(isFirst ? 0 : 4);
    if (!isFirst) {
        auto* separator = new InsetRoundedView;
        separator->setCornerRadius(0);
        separator->setFixedHeight(1);
        separator->setFillColor(resolvedClockDetailColor(Palette::controlBorder(), *this));
        column->addWidget(separator);
    }
    auto* cells = new QHBoxLayout;
    cells->setSpacing(cellGap);
    for (const auto& day : week) {
        cells->addWidget(makeDayCell(day), 1);
    }
    column->addLayout(cells, 1);
    return row;
}

QWidget* ClockDetailMonthCalendarView::makeDayCell(const ClockDetailSnapshot::CalendarDay& day) {
    QPointer<ClockDetailMonthCalendarView> view = this;
    auto date = day.date;
    DayCell parts;
    parts.date = date;
    parts.cell = new ClockDetailClickableView([view, date](ClockDetailClickableView&) {
        if (view && view->handlers_.selectDate) {
            view->handlers_.selectDate(date);
        }
    });
    parts.cell->setFillColor(platform::RGBAColor{0, 0, 0, 0});
    parts.cell->setStrokeColor(std::nullopt);
    parts.cell->setCornerRadius(9);
    parts.cell->setStrokeInset(1);
    parts.cell->setMinimumSize(0, 0);
    parts.cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    bool selected = calendar_.isDateInSameDay(date, selectedDate_);
    auto style = monthDayBadgeStyle(selected, day.isToday, day.isInDisplayedMonth);
    parts.badge = new InsetRoundedView;
    parts.badge->setFixedSize(badgeSize, badgeSize);
    parts.badge->setCornerRadius(12);
    parts.badge->setStrokeInset(1);
    parts.badge->setFillColor(resolvedOptional(style.fill, *this));
    auto* badgeLayout = new QHBoxLayout(parts.badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    parts.number = makeClockDetailLabel(
        day.numberText,
        platform::systemFont(14, style.isBold ? FontWeight::bold : FontWeight::semibold),
        style.text);
    parts.number->setAlignment(Qt::AlignCenter);
    parts.number->setLineBreak(TarvelloLabel::LineBreak::clip);
    parts.number->setHorizontalCompressionResistance(1000);
    parts.number->setHorizontalHugging(1000);
    parts.number->setFixedWidth(22);
    badgeLayout->addWidget(parts.number, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(parts.cell);
    column->setContentsMargins(2, 2, 2, 1);
    column->setSpacing(3);
    column->addWidget(parts.badge, 0, Qt::AlignHCenter);
    auto* chips = new QVBoxLayout;
    chips->setSpacing(2);
    bool dimmed = !day.isInDisplayedMonth;
    auto showDay = [view, date](ClockDetailClickableView&) {
        if (view && view->handlers_.showDay) {
            view->handlers_.showDay(date);
        }
    };
    auto dayChips = clockDetailDayChips(snapshot_.planItems, date, calendar_);
    if (dayChips.first) {
        const auto& color = Palette::kindColor(dayChips.first->kind);
        parts.itemChip = new ClockDetailClickableView(showDay);
        parts.itemChip->setCornerRadius(4);
        parts.itemChip->setStrokeInset(0);
        parts.itemChip->setFixedHeight(12);
        parts.itemChip->setFillColor(
            resolvedClockDetailColor(withAlphaComponent(color, dimmed ? 0.09 : 0.18), *this));
        auto* chipLayout = new QHBoxLayout(parts.itemChip);
        chipLayout->setContentsMargins(3, 0, 3, 0);
        chipLayout->addWidget(makeClockDetailLabel(dayChips.first->title,
                                                   platform::systemFont(7.5, FontWeight::semibold),
                                                   dimmed ? Palette::tertiaryText() : color));
        chips->addWidget(parts.itemChip);
    }
    if (dayChips.overflowCount > 0) {
        parts.overflowChip = new ClockDetailClickableView(showDay);
        parts.overflowChip->setCornerRadius(4);
        parts.overflowChip->setStrokeInset(0);
        parts.overflowChip->setFixedHeight(9);
        auto* chipLayout = new QHBoxLayout(parts.overflowChip);
        chipLayout->setContentsMargins(0, 0, 0, 0);
        auto* label =
            makeClockDetailLabel("+" + std::to_string(dayChips.overflowCount),
                                 platform::monospacedDigitSystemFont(8, FontWeight::semibold),
                                 dimmed ? Palette::tertiaryText() : Palette::secondaryText());
        label->setAlignment(Qt::AlignCenter);
        chipLayout->addWidget(label);
        chips->addWidget(parts.overflowChip);
    }
    column->addLayout(chips);
    column->addStretch(1);
    dayCells_.push_back(parts);
    return parts.cell;
}

void ClockDetailMonthCalendarView::page(int direction) {
    pendingNavigationDirection_ = direction;
    if (handlers_.shiftMonth) {
        handlers_.shiftMonth(direction);
    }
}

void ClockDetailMonthCalendarView::wheelEvent(QWheelEvent* event) {
    QPointer<ClockDetailMonthCalendarView> view = this;
    handleClockDetailPagingWheel(*event, wheelNavigationHandler_, [view](int direction) {
        if (view) {
            view->page(direction);
        }
    });
}

} // namespace tarvello

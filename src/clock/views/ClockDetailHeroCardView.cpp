#include "clock/views/ClockDetailHeroCardView.h"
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

constexpr int navigationRowHeight = 52;
constexpr int navigationSpacing = 6;
constexpr int chevronSize = 24;

std::string upper(const std::string& text) {
    return platform::uppercased(text);
}

} // namespace

ClockDetailHeroCardView::ClockDetailHeroCardView(platform::GregorianCalendar calendar,
                                                 ClockDetailSnapshot snapshot,
                                                 platform::Date selectedDate, Handlers handlers,
                                                 QWidget* parent)
    : InsetRoundedView(parent), calendar_(std::move(calendar)), handlers_(std::move(handlers)),
      snapshot_(std::move(snapshot)), selectedDate_(calendar_.startOfDay(selectedDate)),
      weekStripHost_(new ClockDetailAnimatedContentHost(this)) {
    setCornerRadius(16);
    setStrokeInset(1);
    updateAppearance();
    rebuildContent();
}

void ClockDetailHeroCardView::updateAppearance() {
    auto tint = withAlphaComponent(Palette::accent(), 0.18);
    const auto& section = Palette::sectionBackground();
    platform::DynamicColor fill{platform::blendedColor(tint.light, 0.74, section.light),
                                platform::blendedColor(tint.dark, 0.74, section.dark)};
    setFillColor(resolvedClockDetailColor(fill, *this));
    setStrokeColor(resolvedClockDetailColor(withAlphaComponent(Palette::accent(), 0.28), *this));
}

void ClockDetailHeroCardView::rebuildContent() {
    // The host survives: out of the old content before that goes.
    weekStripHost_->setParent(this);
    if (currentContentView_) {
        currentContentView_->hide();
        currentContentView_->deleteLater();
        currentContentView_->setParent(nullptr);
    }
    dayCells_.clear();
    auto shownDay = calendar_.startOfDay(selectedDate_);
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(makeHeader(shownDay));
    stack->addWidget(makeWeekNavigationRow(shownDay));
    if (auto* layout = this->layout()) {
        delete layout;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->addWidget(content);
    content->show();
    currentContentView_ = content;
}

QWidget* ClockDetailHeroCardView::makeHeader(Date shownDay) {
    bool isToday = calendar_.isDateInSameDay(shownDay, clockDetailCurrentDate());
    QPointer<ClockDetailHeroCardView> card = this;
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    dateTitle_ = new ClockDetailClickableView([card, shownDay](ClockDetailClickableView&) {
        if (card && card->handlers_.openApp) {
            card->handlers_.openApp({ClockDetailLaunchTarget::CalendarDate{shownDay}});
        }
    });
    dateTitle_->setFillColor(platform::RGBAColor{0, 0, 0, 0});
    dateTitle_->setStrokeColor(std::nullopt);
    dateTitle_->setStrokeInset(0);
    dateTitle_->setCornerRadius(10);
    auto* titleRow = new QHBoxLayout(dateTitle_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    auto tag = isToday ? std::string("Today")
                       : upper(makeClockDetailTemplateFormatter("EEE").string(shownDay));
    auto* pill = makeClockDetailTintedPill(tag, Palette::accent(), *this);
    tagLabel_ = pill->findChild<TarvelloLabel*>();
    titleRow->addWidget(pill, 0, Qt::AlignVCenter);
    auto title = makeClockDetailTemplateFormatter(isToday ? "EEE MMM d" : "MMM d").string(shownDay);
    titleLabel_ = makeClockDetailLabel(title, platform::systemFont(17, FontWeight::semibold),
                                       Palette::primaryText());
    titleRow->addWidget(titleLabel_, 1, Qt::AlignVCenter);
    row->addWidget(dateTitle_, 1);
    row->addStretch(0);

    todayButton_ = nullptr;
    if (!isToday) {
        todayButton_ = makeClockDetailActionButton(
            "Today", Palette::today(), [card](ClockDetailActionButton&) {
                if (card && card->handlers_.selectDate) {
                    card->handlers_.selectDate(
                        card->calendar_.startOfDay(clockDetailCurrentDate()));
                }
            });
        row->addWidget(todayButton_, 0, Qt::AlignVCenter);
    }

    timeChip_ = new ClockDetailClickableView([card](ClockDetailClickableView&) {
        if (card && card->handlers_.openApp) {
            card->handlers_.openApp({ClockDetailLaunchTarget::Clock{}});
        }
    });
    timeChip_->setCornerRadius(11);
    timeChip_->setStrokeInset(1);
    timeChip_->setFillColor(
        resolvedClockDetailColor(withAlphaComponent(Palette::accent(), 0.18), *this));
    timeChip_->setStrokeColor(
        resolvedClockDetailColor(withAlphaComponent(Palette::accent(), 0.22), *this));
    auto* chipLayout = new QHBoxLayout(timeChip_);
    chipLayout->setContentsMargins(10, 6, 10, 6);
    auto* time = makeClockDetailLabel(snapshot_.timeText,
                                      platform::monospacedDigitSystemFont(12, FontWeight::semibold),
                                      Palette::primaryText());
    time->setHorizontalCompressionResistance(1000);
    chipLayout->addWidget(time);
    timeChip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(timeChip_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* ClockDetailHeroCardView::makeWeekNavigationRow(Date shownDay) {
    QPointer<ClockDetailHeroCardView> card = this;
    auto* container = new QWidget;
    container->setFixedHeight(navigationRowHeight);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(navigationSpacing);
    auto chevron = [&](const char* symbol, const char* tip, int direction) {
        auto* button =
            makeClockDetailIconButton(symbol, [card, direction](ClockDetailActionButton&) {
                if (card) {
                    card->page(direction);
                }
            });
        button->setFixedSize(chevronSize, chevronSize);
        button->setToolTip(QString::fromStdString(platform::keyText(tip)));
        return button;
    };
    previousButton_ = chevron("chevron.left", "Previous week (⌥Left)", -1);
    nextButton_ = chevron("chevron.right", "Next week (⌥Right)", 1);

    auto direction = pendingNavigationDirection_;
    pendingNavigationDirection_.reset();
    weekStripHost_->setContent(makeWeekStrip(shownDay), direction);
    weekStripHost_->setFixedHeight(navigationRowHeight);
    weekStripHost_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    row->addWidget(previousButton_, 0, Qt::AlignVCenter);
    row->addWidget(weekStripHost_, 1);
    row->addWidget(nextButton_, 0, Qt::AlignVCenter);
    return container;
}

QWidget* ClockDetailHeroCardView::makeWeekStrip(Date shownDay) {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto week = clockDetailWeekHolding(snapshot_.weeks, shownDay, calendar_);
    auto count = std::min(week.size(), snapshot_.weekdaySymbols.size());
    QPointer<ClockDetailHeroCardView> card = this;
    for (std::size_t index = 0; index < count; ++index) {
        const auto& day = week[index];
        bool selected = calendar_.isDateInSameDay(day.date, shownDay);
        auto style = weekStripDayCellStyle(selected, day.isToday, day.isInDisplayedMonth);
        auto date = day.date;
        auto* cell = new ClockDetailClickableView([card, date](ClockDetailClickableView&) {
            if (card && card->handlers_.selectDate) {
                card->handlers_.selectDate(card->calendar_.startOfDay(date));
            }
        });
        cell->setCornerRadius(9);
        cell->setStrokeInset(1);
        cell->setFillColor(style.fill ? std::optional(resolvedClockDetailColor(*style.fill, *this))
                                      : std::nullopt);
        cell->setStrokeColor(style.stroke
                                 ? std::optional(resolvedClockDetailColor(*style.stroke, *this))
                                 : std::nullopt);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(3, 5, 3, 5);
        column->setSpacing(2);
        auto* weekday =
            makeClockDetailLabel(upper(snapshot_.weekdaySymbols[index]),
                                 platform::monospacedSystemFont(9, FontWeight::bold), style.text);
        weekday->setAlignment(Qt::AlignCenter);
        auto* number = makeClockDetailLabel(
            day.numberText,
            platform::systemFont(14, style.isBold ? FontWeight::bold : FontWeight::semibold),
            style.text);
        number->setAlignment(Qt::AlignCenter);
        column->addWidget(weekday);
        column->addWidget(number);
        row->addWidget(cell, 1);
        dayCells_.push_back(cell);
    }
    return strip;
}

void ClockDetailHeroCardView::page(int direction) {
    pendingNavigationDirection_ = direction;
    if (handlers_.shiftWeek) {
        handlers_.shiftWeek(direction);
    }
}

void ClockDetailHeroCardView::wheelEvent(QWheelEvent* event) {
    QPointer<ClockDetailHeroCardView> card = this;
    handleClockDetailPagingWheel(*event, wheelNavigationHandler_, [card](int direction) {
        if (card) {
            card->page(direction);
        }
    });
}

} // namespace tarvello

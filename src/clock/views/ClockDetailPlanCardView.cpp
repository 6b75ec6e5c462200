#include "clock/views/ClockDetailPlanCardView.h"

#include "clock/ClockDetailPalette.h"
#include "clock/views/ClockDetailClickableView.h"
#include "clock/views/ClockDetailViewFactories.h"
#include "foundation/views/SymbolView.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <variant>

namespace tarvello {

namespace {

using platform::FontWeight;
using platform::withAlphaComponent;
namespace Palette = ClockDetailPalette;

constexpr int rowSpacing = 4;
constexpr int rowsInset = 10;
constexpr int rowsTop = 14;
constexpr int emptyInset = 12;
constexpr int emptyVerticalInset = 18;
constexpr int emptyCentreLift = 8;

} // namespace

ClockDetailPlanCardView::ClockDetailPlanCardView(platform::GregorianCalendar calendar,
                                                 ClockDetailSnapshot snapshot,
                                                 platform::Date selectedDate, Handlers handlers,
                                                 QWidget* parent)
    : InsetRoundedView(parent), calendar_(std::move(calendar)), handlers_(std::move(handlers)),
      snapshot_(std::move(snapshot)), selectedDate_(calendar_.startOfDay(selectedDate)) {
    setCornerRadius(16);
    setStrokeInset(1);
    applyClockDetailCardAppearance(*this);
    rebuildContent();
}

std::vector<ClockDetailPlanItem> ClockDetailPlanCardView::dayPlanItems() const {
    return tarvello::dayPlanItems(snapshot_, selectedDate_, calendar_);
}

std::vector<ClockDetailPlanItem> ClockDetailPlanCardView::visiblePlanItems() const {
    return tarvello::visiblePlanItems(dayPlanItems());
}

std::vector<ClockDetailPlanItem> ClockDetailPlanCardView::selectablePlanItems() const {
    return tarvello::selectablePlanItems(visiblePlanItems());
}

void ClockDetailPlanCardView::update(ClockDetailSnapshot snapshot, platform::Date selectedDate) {
    snapshot_ = std::move(snapshot);
    selectedDate_ = calendar_.startOfDay(selectedDate);
    selectedPlanItemIndex_ =
        clampedClockDetailPlanSelection(selectedPlanItemIndex_, selectablePlanItems().size());
    applyClockDetailCardAppearance(*this);
    rebuildContent();
}

void ClockDetailPlanCardView::rebuildContent() {
    if (currentContentView_) {
        currentContentView_->hide();
        currentContentView_->deleteLater();
        currentContentView_->setParent(nullptr);
    }
    rows_.clear();
    auto items = visiblePlanItems();
    if (items.size() == 1 && isEmptyStatePlanItem(items.front())) {
        currentContentView_ = makeEmptyStateView(items.front());
    } else {
        if (items.empty()) {
            selectedPlanItemIndex_.reset();
        } else if (selectedPlanItemIndex_) {
            selectedPlanItemIndex_ = std::min(*selectedPlanItemIndex_, items.size() - 1);
        }
        auto* stack = new QWidget;
        auto* layout = new QVBoxLayout(stack);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(rowSpacing);
        for (std::size_t index = 0; index < items.size(); ++index) {
            layout->addWidget(makePlanRow(items[index], selectedPlanItemIndex_ == index));
        }
        layout->addStretch();
        currentContentView_ = stack;
    }
    currentContentView_->setParent(this);
    currentContentView_->show();
    layOutContent();
}

void ClockDetailPlanCardView::resizeEvent(QResizeEvent* event) {
    InsetRoundedView::resizeEvent(event);
    layOutContent();
}

void ClockDetailPlanCardView::layOutContent() {
    if (!currentContentView_) {
        return;
    }
    if (rows_.empty()) {
        auto height = std::min(currentContentView_->sizeHint().height(),
                               this->height() - 2 * emptyVerticalInset);
        auto top = std::max(emptyVerticalInset, (this->height() - height) / 2 - emptyCentreLift);
        currentContentView_->setGeometry(emptyInset, top, width() - 2 * emptyInset, height);
        return;
    }
    currentContentView_->setGeometry(rowsInset, rowsTop, width() - 2 * rowsInset,
                                     std::max(0, this->height() - 2 * rowsTop));
}

QWidget* ClockDetailPlanCardView::makePlanRow(const ClockDetailPlanItem& item, bool selected) {
    const auto& color = Palette::kindColor(item.kind);
    auto* row = makeClockDetailTargetCard(item.launchTarget, handlers_.openApp);
    row->setCornerRadius(12);
    row->setStrokeInset(1);
    row->setFixedHeight(rowHeight);
    if (selected) {
        auto tint = withAlphaComponent(color, 0.38);
        const auto& section = Palette::sectionBackground();
        platform::DynamicColor fill{platform::blendedColor(tint.light, 0.12, section.light),
                                    platform::blendedColor(tint.dark, 0.12, section.dark)};
        row->setFillColor(resolvedClockDetailColor(fill, *this));
        row->setStrokeColor(resolvedClockDetailColor(withAlphaComponent(color, 0.92), *this));
        row->setStrokeWidth(2);
    } else {
        row->setFillColor(resolvedClockDetailColor(Palette::sectionBackground(), *this));
        row->setStrokeColor(resolvedClockDetailColor(Palette::controlBorder(), *this));
        row->setStrokeWidth(1);
    }

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    auto* icon = makeClockDetailSymbolView(item.symbolName, 11, color, *this);
    icon->setFixedSize(14, 14);
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeClockDetailLabel(
        item.title, platform::systemFont(12, FontWeight::semibold), Palette::primaryText()));
    texts->addWidget(
        makeClockDetailLabel(item.subtitle, platform::systemFont(10), Palette::secondaryText()));
    layout->addLayout(texts, 1);

    QWidget* accessory = nullptr;
    if (item.action) {
        QPointer<ClockDetailPlanCardView> card = this;
        auto action = *item.action;
        accessory = makeClockDetailActionButton(item.timeText, color,
                                                [card, action](ClockDetailActionButton&) {
                                                    if (card && card->handlers_.action) {
                                                        card->handlers_.action(action);
                                                    }
                                                });
    } else {
        auto* label = makeClockDetailLabel(
            item.timeText, platform::monospacedDigitSystemFont(11, FontWeight::semibold), color);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setHorizontalCompressionResistance(1000);
        label->setHorizontalHugging(1000);
        accessory = label;
    }
    accessory->setMinimumWidth(48);
    layout->addWidget(accessory, 0, Qt::AlignVCenter);
    rows_.push_back(row);
    return row;
}

QWidget* ClockDetailPlanCardView::makeEmptyStateView(const ClockDetailPlanItem& item) {
    const auto& color = Palette::kindColor(item.kind);
    QPointer<ClockDetailPlanCardView> card = this;
    auto* container = new ClockDetailClickableView([card](ClockDetailClickableView&) {
        if (card && card->handlers_.openApp) {
            card->handlers_.openApp(ClockDetailLaunchTarget{ClockDetailLaunchTarget::Reminders{}});
        }
    });
    container->setFillColor(platform::RGBAColor{0, 0, 0, 0});
    container->setStrokeColor(std::nullopt);
    container->setStrokeInset(0);
    container->setCornerRadius(16);

    auto* badge = new InsetRoundedView;
    badge->setFixedSize(36, 36);
    badge->setCornerRadius(18);
    badge->setStrokeInset(1);
    badge->setFillColor(resolvedClockDetailColor(withAlphaComponent(color, 0.14), *this));
    badge->setStrokeColor(resolvedClockDetailColor(withAlphaComponent(color, 0.34), *this));
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = makeClockDetailSymbolView(item.symbolName, 16, color, *this);
    symbol->setFixedSize(20, 20);
    badgeLayout->addWidget(symbol, 0, Qt::AlignCenter);

    auto* title = makeClockDetailLabel(item.title, platform::systemFont(17, FontWeight::semibold),
                                       Palette::primaryText());
    title->setAlignment(Qt::AlignCenter);
    // Wraps at word boundaries, two lines at most.
    auto* subtitle = new QLabel(QString::fromStdString(item.subtitle));
    subtitle->setFont(platform::qFont(platform::systemFont(12)));
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    subtitle->setWordWrap(true);
    auto palette = subtitle->palette();
    palette.setColor(QPalette::WindowText,
                     platform::toQColor(resolvedClockDetailColor(Palette::secondaryText(), *this)));
    subtitle->setPalette(palette);
    subtitle->setMaximumHeight(2 * subtitle->fontMetrics().lineSpacing());

    auto* pill =
        makeClockDetailValuePill(item.timeText, withAlphaComponent(color, 0.14), color, *this);

    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(badge, 0, Qt::AlignHCenter);
    stack->addWidget(title);
    stack->addWidget(subtitle);
    stack->addWidget(pill, 0, Qt::AlignHCenter);
    return container;
}

std::optional<ClockDetailPlanItem> ClockDetailPlanCardView::selectedItem() const {
    auto selectable = selectablePlanItems();
    if (!selectedPlanItemIndex_ || *selectedPlanItemIndex_ >= selectable.size()) {
        return std::nullopt;
    }
    return selectable[*selectedPlanItemIndex_];
}

bool ClockDetailPlanCardView::moveSelection(int step) {
    auto move =
        moveClockDetailPlanSelection(selectedPlanItemIndex_, step, selectablePlanItems().size());
    selectedPlanItemIndex_ = move.selection;
    if (move.needsRebuild) {
        rebuildContent();
    }
    return true;
}

bool ClockDetailPlanCardView::openSelectedItem() {
    if (selectablePlanItems().empty()) {
        return false;
    }
    if (!selectedPlanItemIndex_) {
        selectedPlanItemIndex_ = 0;
        rebuildContent();
    }
    auto item = selectedItem();
    if (!item) {
        return false;
    }
    if (item->action) {
        if (handlers_.action) {
            handlers_.action(*item->action);
        }
    } else if (item->launchTarget && handlers_.openApp) {
        handlers_.openApp(*item->launchTarget);
    }
    return true;
}

bool ClockDetailPlanCardView::completeSelectedReminder() {
    auto item = selectedItem();
    if (!item || !item->launchTarget) {
        return false;
    }
    const auto* reminder =
        std::get_if<ClockDetailLaunchTarget::Reminder>(&item->launchTarget->value);
    if (!reminder || reminder->identifiers.empty()) {
        return false;
    }
    if (handlers_.completeReminder) {
        handlers_.completeReminder(reminder->identifiers);
    }
    return true;
}

bool ClockDetailPlanCardView::deleteSelectedItem() {
    auto item = selectedItem();
    if (!item) {
        return false;
    }
    auto request = makePlanItemDeletionRequest(*item);
    if (!request) {
        return false;
    }
    if (handlers_.deletePlanItem) {
        handlers_.deletePlanItem(*request);
    }
    return true;
}

} // namespace tarvello

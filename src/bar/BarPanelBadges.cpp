#include "bar/BarPanel.h"

#include "bar/BarShortcutBadges.h"
#include "bar/SpaceItemButton.h"
#include "bar/SpaceItemHoverTitleController.h"
#include "bar/SpaceStackView.h"
#include "bar/TimeDisplayView.h"
#include "bar/WindowsView.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/core/MainThreadCheck.h"
#include "stash/views/StashView.h"

#include <algorithm>

namespace tarvello {

namespace {

const std::string* labelOf(const std::vector<std::pair<BarFeatureItem, std::string>>& labels,
                           BarFeatureItem item) {
    auto found = std::find_if(labels.begin(), labels.end(),
                              [&](const auto& label) { return label.first == item; });
    return found == labels.end() ? nullptr : &found->second;
}

} // namespace

void BarPanel::installBadgeHandlers() {
    std::weak_ptr<BarPanel> weak = weak_from_this();
    model_->events.layoutShortcutBadges = [weak] {
        if (auto bar = weak.lock()) {
            bar->applyShortcutBadgeLabels();
        }
    };
    model_->events.resignKey = [weak] {
        if (auto bar = weak.lock()) {
            bar->windowDidResignKey();
        }
    };
    windowsView_->shortcutBadgePresenter = [weak](QWidget& button, std::optional<std::string> label,
                                                  QRectF anchor) {
        if (auto bar = weak.lock()) {
            bar->shortcutBadges_->present(button, label, anchor);
        }
    };
    windowsView_->shortcutBadgeRemover = [weak](QWidget& button) {
        if (auto bar = weak.lock()) {
            bar->removeShortcutBadge(button);
        }
    };
    windowsView_->shortcutBadgePresentationDidChange = [weak] {
        if (auto bar = weak.lock()) {
            bar->layoutShortcutBadges();
        }
    };
    spaceStackView_->buttonRemovedHandler = [weak](SpaceItemButton& button) {
        if (auto bar = weak.lock()) {
            bar->removeShortcutBadge(button);
        }
    };
}

void BarPanel::presentShortcutBadges(ShortcutBadgeLabelCursors& labels) {
    TARVELLO_CHECK_MAIN_THREAD();
    // The anchors are read from the items' frames, so those must be current.
    layoutContent();
    model_->presentShortcutBadges(labels);
    // A title left under a resting pointer would cover the badge of the item it names.
    hoverTitle_->hide();
}

// The model handed out (or took back) the labels: every labelled item shows its own.
void BarPanel::applyShortcutBadgeLabels() {
    const auto& labels = model_->shortcutBadgeLabels;
    auto next = labels.spaces.begin();
    for (auto* button : spaceStackView_->buttons()) {
        if (!button->isEnabled()) {
            continue;
        }
        if (next != labels.spaces.end() && next->first == button->tag()) {
            shortcutBadges_->present(*button, next->second, std::nullopt);
            ++next;
        } else {
            shortcutBadges_->clear(*button);
        }
    }
    windowsView_->presentShortcutBadges(labels.windows);
    for (auto item : {BarFeatureItem::stash, BarFeatureItem::performance, BarFeatureItem::clock}) {
        auto* view = featureItemView(item);
        if (const auto* label = labelOf(labels.features, item)) {
            shortcutBadges_->present(*view, *label, std::nullopt);
        } else {
            shortcutBadges_->clear(*view);
        }
    }
    layoutShortcutBadges();
}

void BarPanel::layoutShortcutBadges() {
    shortcutBadges_->layout(managedFrame_);
}

void BarPanel::placeShortcutBadgePanel() {
    shortcutBadges_->placePanel(managedFrame_);
}

void BarPanel::hideShortcutBadgePanel() {
    shortcutBadges_->hidePanel();
}

void BarPanel::removeShortcutBadge(QWidget& target) {
    shortcutBadges_->remove(target);
    layoutShortcutBadges();
}

// A trailing item pressed by its label acts as its click.
void BarPanel::pressFeatureItem(BarFeatureItem item) {
    switch (item) {
    case BarFeatureItem::stash:
        toggleStashDetail();
        break;
    case BarFeatureItem::performance:
        performanceView_->click();
        break;
    case BarFeatureItem::clock:
        timeView_->click();
        break;
    }
}

} // namespace tarvello

#include "bar/model/HeadlessBar.h"

#include <algorithm>

namespace tarvello {

void RecordingWindowList::applyItems(std::vector<WindowsViewItem> items,
                                     std::optional<WindowsViewSpaceSwitchTransition> transition) {
    items_ = items;
    applies.push_back({std::move(items), transition});
}

std::vector<std::uint32_t> RecordingWindowList::lastVisibleWindowIDs() const {
    std::vector<std::uint32_t> ids;
    for (const auto& item : items_) {
        ids.push_back(item.windowID);
    }
    return ids;
}

bool RecordingWindowList::moveItem(std::uint32_t windowID, int offset) {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const WindowsViewItem& item) {
        return item.windowID == windowID;
    });
    if (offset == 0 || found == items_.end()) {
        return false;
    }
    auto index = found - items_.begin();
    auto target = std::clamp<std::ptrdiff_t>(index + (offset < 0 ? -1 : 1), 0,
                                             std::ptrdiff_t(items_.size()) - 1);
    if (target == index) {
        return false;
    }
    std::swap(items_[index], items_[target]);
    if (reorderHandler) {
        reorderHandler(lastVisibleWindowIDs());
    }
    refreshItemButtonStates();
    setNeedsLayout();
    return true;
}

HeadlessBar::HeadlessBar(TarvelloDisplayMode mode, std::optional<std::uint32_t> displayID)
    : model(std::make_shared<BarModel>(mode, windowList)) {
    model->displayID = displayID;
    model->events.orderFront = [this] { ++frontOrderings; };
    model->events.rebuildSpaceStack = [this] {
        ++spaceStackRebuilds;
        spaceButtonWindowIDs.clear();
        for (const auto& item : model->spaceItems) {
            if (item.windowID) {
                spaceButtonWindowIDs.push_back(*item.windowID);
            }
        }
    };
    model->events.pressSpaceButton = [this](std::uint32_t windowID) {
        auto& buttons = spaceButtonWindowIDs;
        if (std::find(buttons.begin(), buttons.end(), windowID) == buttons.end()) {
            return false;
        }
        activations.push_back(TarvelloSelectableItemID::space(windowID));
        return true;
    };
    model->events.performWindowAction = [this](std::uint32_t windowID) {
        activations.push_back(TarvelloSelectableItemID::window(windowID));
    };
    model->events.showWindowContextMenu = [this](std::uint32_t windowID) {
        contextMenuWindowIDs.push_back(windowID);
    };
    model->events.isFeatureItemShown = [this](BarFeatureItem item) {
        return shownFeatureItems.count(item) > 0;
    };
    model->events.pressFeatureItem = [this](BarFeatureItem item) {
        pressedFeatureItems.push_back(item);
    };
    windowList.reorderHandler = [this](const std::vector<std::uint32_t>& order) {
        model->applyUserWindowOrder(order);
    };
}

void HeadlessBar::presentElementSearch(std::vector<ElementSearchItem> items,
                                       ElementSearchCancelHandler onCancel,
                                       ElementSearchSelectionHandler onSelectionChange) {
    elementSearch =
        ElementSearch{std::move(items), std::move(onCancel), std::move(onSelectionChange)};
}

void HeadlessBar::attachToScreen(const platform::DisplayDescription& display) {
    model->displayID = display.displayID;
    frame = platform::ScreenRect{display.frame.minX(), display.frame.minY(), display.frame.width,
                                 barHeight};
    ++attachments;
}

std::shared_ptr<Tarvello> HeadlessBarFactory::makeBar(const platform::DisplayDescription& display,
                                                      TarvelloDisplayMode mode) {
    auto bar = HeadlessBar::make(mode, display.displayID);
    bar->attachToScreen(display);
    made.push_back(bar);
    return bar;
}

} // namespace tarvello

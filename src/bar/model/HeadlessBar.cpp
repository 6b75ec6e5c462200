#include "bar/model/HeadlessBar.h"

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

HeadlessBar::HeadlessBar(TarvelloDisplayMode mode, std::optional<std::uint32_t> displayID)
    : model(std::make_shared<BarModel>(mode, windowList)) {
    model->displayID = displayID;
    model->events.orderFront = [this] { ++frontOrderings; };
    model->events.rebuildSpaceStack = [this] { ++spaceStackRebuilds; };
}

} // namespace tarvello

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

#include "workspace/Screens.h"

#include "platform/core/Log.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>

namespace tarvello {

namespace {

void log(const std::string& message) {
    platform::Log::component("Workspace", message);
}

} // namespace

ScreenPtr Screens::addOrUpdateScreen(const platform::DisplayDescription& display) {
    if (!display.displayID) {
        return nullptr;
    }
    auto id = *display.displayID;
    if (auto found = storage.find(id); found != storage.end()) {
        auto screen = found->second;
        screen->frame = display.frame;
        if (!isDemoModeEnabled()) {
            screen->requestSpaceSnapshot();
        }
        return screen;
    }
    auto screen = std::make_shared<Screen>(id, display.frame);
    storage.emplace(id, screen);
    log("created screen displayID=" + std::to_string(id));
    return screen;
}

void Screens::removeScreen(std::uint32_t displayID) {
    if (auto found = storage.find(displayID); found != storage.end()) {
        found->second->tarvello = nullptr;
        storage.erase(found);
    }
    log("removed screen displayID=" + std::to_string(displayID));
}

void Screens::removeAllScreens() {
    for (auto& [id, screen] : storage) {
        screen->tarvello = nullptr;
    }
    storage.clear();
    log("removed all screens");
}

void sortScreensByPosition(std::vector<ScreenPtr>& screens) {
    std::sort(screens.begin(), screens.end(), [](const ScreenPtr& left, const ScreenPtr& right) {
        if (left->frame.minX() != right->frame.minX()) {
            return left->frame.minX() < right->frame.minX();
        }
        if (left->frame.minY() != right->frame.minY()) {
            return left->frame.minY() > right->frame.minY();
        }
        return left->displayID < right->displayID;
    });
}

} // namespace tarvello

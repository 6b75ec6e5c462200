#include "platform/sim/SimulatedOwnWindowMirror.h"

#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

SimulatedOwnWindowMirror::SimulatedOwnWindowMirror(std::shared_ptr<SimulatedDesktop> desktop,
                                                   int processIdentifier)
    : desktop_(std::move(desktop)), processIdentifier_(processIdentifier) {}

std::uint32_t SimulatedOwnWindowMirror::show(std::uint32_t number, const OwnWindowState& state) {
    auto open = number ? open_.find(number) : open_.end();
    if (open == open_.end()) {
        WindowSetup setup{.number = number, .title = state.title, .frame = state.frame};
        setup.minimized = state.minimized;
        setup.identifier = state.identifier;
        number = desktop_->openWindow(processIdentifier_, setup);
        open_[number] = state.title;
        return number;
    }
    desktop_->moveWindow(number, state.frame);
    if (open->second != state.title) {
        open->second = state.title;
        desktop_->retitleWindow(number, state.title);
    }
    desktop_->setWindowMinimized(number, state.minimized);
    return number;
}

void SimulatedOwnWindowMirror::hide(std::uint32_t number) {
    if (!open_.erase(number)) {
        return;
    }
    try {
        desktop_->closeWindow(number);
    } catch (const std::invalid_argument&) {
        // Its process may have gone with the desktop's own changes.
    }
}

} // namespace tarvello::platform

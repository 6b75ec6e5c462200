#include "keyboard/KeyboardInputSourceMonitor.h"

#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/desktop/InputSources.h"

#include <stdexcept>

namespace tarvello {

platform::ServiceSlot<KeyboardInputSourceMonitor>& KeyboardInputSourceMonitor::serviceSlot() {
    static platform::ServiceSlot<KeyboardInputSourceMonitor> slot(
        [] { return std::make_shared<KeyboardInputSourceMonitor>(); });
    return slot;
}

std::optional<std::string> KeyboardInputSourceMonitor::currentInputSourceIdentifier() {
    try {
        return platform::InputSources::current().currentInputSourceIdentifier();
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

void KeyboardInputSourceMonitor::start() {
    if (isMonitoring_) {
        return;
    }
    platform::InputSources* sources;
    try {
        sources = &platform::InputSources::current();
    } catch (const std::logic_error&) {
        return; // no desktop: nothing to follow
    }
    isMonitoring_ = true;
    if (auto identifier = currentInputSourceIdentifier()) {
        GlobalKeyEventMonitor::shared().seedKeyboardInputSourceIdentifier(*identifier);
    }
    std::weak_ptr<KeyboardInputSourceMonitor> weak = weak_from_this();
    observer_ = sources->notificationCenter().addObserver(
        platform::selectedKeyboardInputSourceDidChangeNotification, nullptr,
        platform::DispatchQueue::main(), [weak](const platform::Notification&) {
            if (auto monitor = weak.lock()) {
                monitor->selectedKeyboardInputSourceDidChange();
            }
        });
}

void KeyboardInputSourceMonitor::stop() {
    if (!isMonitoring_) {
        return;
    }
    observer_.reset();
    isMonitoring_ = false;
}

void KeyboardInputSourceMonitor::selectedKeyboardInputSourceDidChange() {
    if (auto identifier = currentInputSourceIdentifier()) {
        GlobalKeyEventMonitor::shared().keyboardInputSourceDidChange(*identifier);
    }
}

} // namespace tarvello

#include "tracking/Window.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"
#include "tracking/OwnWindows.h"
#include "tracking/SettingsWindowPresenter.h"
#include "tracking/WindowActivation.h"
#include "workspace/core/WindowQuery.h"

#include <cmath>
#include <utility>

namespace tarvello {

using platform::Accessibility;
using platform::AXError;
using platform::MainQueue;
namespace AXAttribute = platform::AXAttribute;

namespace {

constexpr double maximumCoordinate = 1'000'000;
constexpr double maximumExtent = 200'000;

bool isUsableCoordinate(double value) {
    return std::isfinite(value) && std::fabs(value) <= maximumCoordinate;
}

bool isUsableExtent(double value) {
    return std::isfinite(value) && value > 0 && value <= maximumExtent;
}

void recordResult(const std::weak_ptr<Application>& application, AXError error) {
    MainQueue::async([application, error] {
        if (auto held = application.lock()) {
            held->updateUnresponsiveState(error);
        }
    });
}

} // namespace

void Window::focus() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto owner = application();
    if (!owner) {
        return;
    }
    if (owner->runningApplication->processIdentifier() ==
        platform::ProcessInfo::current().processIdentifier()) {
        focusOwnWindow();
        return;
    }
    bool wasMinimized = std::exchange(isMinimized, false);
    Applications::shared().markWindowFocused(shared_from_this());
    std::weak_ptr<Window> weakSelf = weak_from_this();
    std::weak_ptr<Application> weakOwner = owner;
    performWindowQuery(makeAXQueryQueue(), [weakSelf, weakOwner, element = axUIElement,
                                            windowID = id, wasMinimized] {
        auto& accessibility = Accessibility::current();
        if (wasMinimized) {
            recordResult(weakOwner,
                         accessibility.setAttributeValue(element, AXAttribute::minimized, false));
        }
        if (activateWindowThroughWindowServer(windowID)) {
            recordResult(weakOwner,
                         accessibility.performAction(element, platform::AXAction::raise));
            return;
        }
        MainQueue::async([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->dropIfDroppableBrowserWindow();
            }
        });
    });
}

void Window::focusOwnWindow() {
    std::weak_ptr<Window> weakSelf = weak_from_this();
    auto work = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        bool found = findOwnWindow(self->id).has_value();
        if (!found) {
            if (auto owner = self->application()) {
                owner->removeWindow(self->id);
            }
        }
        SettingsWindowPresenter::current().showSettingsWindow();
        if (found) {
            Applications::shared().markWindowFocused(self);
        }
    };
    if (MainQueue::isMainThread()) {
        work();
    } else {
        MainQueue::async(work);
    }
}

void Window::dropIfDroppableBrowserWindow() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isDroppableBrowserWindow()) {
        return;
    }
    if (auto owner = application()) {
        owner->removeWindow(id);
    }
}

std::optional<platform::DesktopPoint> Window::readPosition() const {
    return readPosition(axUIElement);
}

bool Window::setPosition(platform::DesktopPoint position) const {
    return setPosition(axUIElement, position);
}

bool Window::setSize(platform::Size size) const {
    return setSize(axUIElement, size);
}

std::optional<platform::DesktopPoint> Window::readPosition(const platform::AXElement& element) {
    auto read = Accessibility::current().copyAttributeValue(element, AXAttribute::position);
    auto* point = read.get<platform::DesktopPoint>();
    if (!point || !isUsableCoordinate(point->x) || !isUsableCoordinate(point->y)) {
        return std::nullopt;
    }
    return *point;
}

bool Window::setPosition(const platform::AXElement& element, platform::DesktopPoint position) {
    if (!isUsableCoordinate(position.x) || !isUsableCoordinate(position.y)) {
        return false;
    }
    return Accessibility::current().setAttributeValue(element, AXAttribute::position, position) ==
           AXError::success;
}

bool Window::setSize(const platform::AXElement& element, platform::Size size) {
    if (!isUsableExtent(size.width) || !isUsableExtent(size.height)) {
        return false;
    }
    return Accessibility::current().setAttributeValue(element, AXAttribute::size, size) ==
           AXError::success;
}

} // namespace tarvello

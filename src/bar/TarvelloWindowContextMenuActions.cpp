#include "bar/TarvelloWindowContextMenuController.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessResources.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"

#include <csignal>
#include <stdexcept>

namespace tarvello {

namespace {

constexpr double buttonMessagingTimeout = 1.0;

void refreshWindowsAndFocus() {
    auto& applications = Applications::shared();
    applications.refreshAllWindows();
    applications.refreshFocusedApplication();
}

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

void TarvelloWindowContextMenuController::perform(const Action& action) {
    TARVELLO_CHECK_MAIN_THREAD();
    std::visit(
        Overloaded{
            [&](const Action::FocusWindow& focus) {
                if (auto window = Windows::lookupWindow(focus.windowID)) {
                    if (services_.windowFocus.focus) {
                        services_.windowFocus.focus(*window);
                    }
                } else if (services_.windowFocus.activateThroughWindowServer &&
                           services_.windowFocus.activateThroughWindowServer(focus.windowID)) {
                    refreshWindowsAndFocus();
                } else {
                    beep();
                }
            },
            [&](const Action::WindowAction& window) {
                performWindowAction(window.action, window.windowID);
            },
            [&](const Action::CaptureWindowScreenshot& capture) {
                screenshot(capture.windowID, true);
            },
            [&](const Action::CopyWindowScreenshot& copy) { screenshot(copy.windowID, false); },
            [&](const Action::ForceQuitApplication& quit) {
                forceQuitApplication(quit.processIdentifier, quit.launchDate);
            },
            [&](const Action::MenuCommand& command) {
                if (services_.performMenuCommand) {
                    services_.performMenuCommand(command.command, command.resolved);
                } else {
                    beep();
                }
            },
            [&](const Action::ApplicationAction& application) {
                if (services_.performApplicationAction) {
                    services_.performApplicationAction(application.action,
                                                       application.applicationKey);
                } else {
                    beep();
                }
            },
            [&](const Action::OpenRecentItem& recent) {
                if (services_.openRecentItem) {
                    services_.openRecentItem(recent.item, recent.applicationKey);
                } else {
                    beep();
                }
            },
        },
        action.value);
}

// Window actions.

void TarvelloWindowContextMenuController::performWindowAction(WindowActionKind action,
                                                              std::uint32_t windowID) {
    auto window = Windows::lookupWindow(windowID);
    if (!window) {
        beep();
        return;
    }
    auto application = window->application();
    if (application && application->runningApplication &&
        application->runningApplication->processIdentifier() ==
            platform::currentProcessIdentifier()) {
        // The settings window goes through the window toolkit, never through Accessibility.
        if (!findOwnWindow(windowID)) {
            beep();
            return;
        }
        if (!services_.performOwnWindowAction ||
            !services_.performOwnWindowAction(windowID, action)) {
            Applications::shared().removeOrphanWindow(windowID);
            beep();
            return;
        }
        Applications::shared().scheduleRunningApplicationReconciliation();
        return;
    }
    switch (action) {
    case WindowActionKind::zoom:
        pressWindowButton(*window, platform::AXAttribute::zoomButton);
        break;
    case WindowActionKind::close:
        pressWindowButton(*window, platform::AXAttribute::closeButton);
        break;
    case WindowActionKind::restore:
        if (services_.windowFocus.focus) {
            services_.windowFocus.focus(*window);
        }
        break;
    case WindowActionKind::minimize:
        setWindowMinimized(*window);
        break;
    }
}

void TarvelloWindowContextMenuController::setWindowMinimized(Window& window) {
    std::weak_ptr<TarvelloWindowContextMenuController> weakController = weak_from_this();
    std::weak_ptr<Window> weakWindow = window.shared_from_this();
    std::weak_ptr<Application> weakApplication = window.application();
    auto element = window.axUIElement;
    performWindowQuery(makeAXQueryQueue(), [=] {
        auto error = platform::Desktop::current().accessibility().setAttributeValue(
            element, platform::AXAttribute::minimized, platform::AXValue(true));
        platform::MainQueue::async([=] {
            if (auto application = weakApplication.lock()) {
                application->updateUnresponsiveState(error);
            }
            auto window = weakWindow.lock();
            if (error == platform::AXError::success && window) {
                window->isMinimized = true;
                window->setFocused(false);
                scheduleModelDidChangeNotification();
            } else if (auto controller = weakController.lock()) {
                controller->beep();
            }
        });
    });
}

void TarvelloWindowContextMenuController::pressWindowButton(Window& window, const char* attribute) {
    std::weak_ptr<TarvelloWindowContextMenuController> weakController = weak_from_this();
    std::weak_ptr<Application> weakApplication = window.application();
    auto element = window.axUIElement;
    std::string name = attribute;
    performWindowQuery(makeAXQueryQueue(), [=] {
        auto& accessibility = platform::Desktop::current().accessibility();
        auto read = accessibility.copyAttributeValue(element, name);
        auto button = read.element();
        auto error = read.error;
        if (button) {
            accessibility.setMessagingTimeout(*button, buttonMessagingTimeout);
            error = accessibility.performAction(*button, platform::AXAction::press);
        }
        bool pressed = button && error == platform::AXError::success;
        platform::MainQueue::async([=] {
            if (auto application = weakApplication.lock()) {
                application->updateUnresponsiveState(error);
            }
            if (pressed) {
                refreshWindowsAndFocus();
            } else if (auto controller = weakController.lock()) {
                controller->beep();
            }
        });
    });
}

// Force quit: only the very process the menu was made for.

void TarvelloWindowContextMenuController::forceQuitApplication(
    std::int32_t processIdentifier, const std::optional<platform::Date>& launchDate) {
    try {
        auto& workspace = platform::Desktop::current().workspace();
        platform::RunningApplicationPtr running;
        for (const auto& application : workspace.runningApplications()) {
            if (application->processIdentifier() == processIdentifier) {
                running = application;
                break;
            }
        }
        if (!running || running->launchDate() != launchDate) {
            beep();
            return;
        }
        if (!workspace.sendSignal(processIdentifier, SIGKILL)) {
            beep();
            return;
        }
        refreshWindowsAndFocus();
    } catch (const std::logic_error&) {
        beep();
    }
}

// Screenshots.

void TarvelloWindowContextMenuController::screenshot(std::uint32_t windowID, bool save) {
    auto window = Windows::lookupWindow(windowID);
    if (!window) {
        beep();
        return;
    }
    std::weak_ptr<TarvelloWindowContextMenuController> weak = weak_from_this();
    auto finish = [weak, save](const ScreenshotResult& result) {
        if (auto controller = weak.lock()) {
            controller->finishScreenshot(result, save);
        }
    };
    if (save) {
        std::optional<std::string> applicationName;
        if (auto application = window->application();
            application && application->runningApplication) {
            applicationName = application->runningApplication->localizedName();
        }
        if (services_.saveWindowScreenshot) {
            services_.saveWindowScreenshot(windowID, applicationName, window->title, finish);
            return;
        }
    } else if (services_.copyWindowScreenshot) {
        services_.copyWindowScreenshot(windowID, finish);
        return;
    }
    finishScreenshot({std::nullopt, "Tarvello could not capture this window."}, save);
}

void TarvelloWindowContextMenuController::finishScreenshot(const ScreenshotResult& result,
                                                           bool saved) {
    bool succeeded = saved ? result.path.has_value() : result.errorDescription.empty();
    if (succeeded) {
        if (saved && services_.revealFile) {
            services_.revealFile(*result.path);
        }
        return;
    }
    beep();
    if (services_.showAlert) {
        services_.showAlert("Window Screenshot Failed", result.errorDescription);
    }
}

} // namespace tarvello

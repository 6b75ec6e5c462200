#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollModeController.h"
#include "keyboard/layers/ScrollTargetRules.h"
#include "keyboard/layers/WindowCommandController.h"
#include "keyboard/layers/WindowCommandKeys.h"
#include "keyboard/layers/WindowPlacementGeometry.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Displays.h"
#include "platform/desktop/FileViewer.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/URL.h"
#include "tracking/WindowScreenshotService.h"

#include <cmath>
#include <variant>

namespace tarvello {

namespace {

using platform::AXElement;
using platform::DesktopRect;
using platform::DisplayDescription;
using platform::ScreenRect;
using C = WindowCommand;

constexpr double nearlyEqualTolerance = 10;
constexpr double sizeChangeTolerance = 1;

platform::Accessibility& accessibility() {
    return platform::Accessibility::current();
}

void beepOnMain() {
    platform::MainQueue::async([] { KeyboardLayerServices::current().beep->beep(); });
}

std::optional<std::uint32_t> windowNumberOf(const AXElement& window) {
    auto answer = accessibility().windowNumber(window);
    if (answer.error != platform::AXError::success || answer.windowNumber == 0) {
        return std::nullopt;
    }
    return answer.windowNumber;
}

void setPosition(const AXElement& window, const ScreenRect& frame, double primaryHeight) {
    accessibility().setAttributeValue(
        window, platform::AXAttribute::position,
        platform::AXValue(platform::toDesktopSpace(frame, primaryHeight).origin()));
}

// The frame of a window in screen space; none unless position and size both read as geometry.
std::optional<ScreenRect> readWindowFrame(const AXElement& window, double primaryHeight) {
    auto frame = platform::copyFrame(accessibility(), window);
    if (!frame) {
        return std::nullopt;
    }
    return platform::toScreenSpace(*frame, primaryHeight);
}

// Position, size, then position again (an application may clamp the first move to its old
// size); the answers are not looked at.
void writeWindowFrame(const AXElement& window, const ScreenRect& frame, double primaryHeight) {
    setPosition(window, frame, primaryHeight);
    accessibility().setAttributeValue(window, platform::AXAttribute::size,
                                      platform::AXValue(frame.size()));
    setPosition(window, frame, primaryHeight);
}

// The dimensions a size-first command changes: the width of the left and right edge moves,
// the height of the top and bottom ones, both for grow and shrink.
bool sizeChanged(WindowPlacement placement, const ScreenRect& before, const ScreenRect& after) {
    auto differs = [](double a, double b) { return std::abs(a - b) > sizeChangeTolerance; };
    bool width = differs(after.width, before.width);
    bool height = differs(after.height, before.height);
    if (placement == 20 || placement == 21) {
        return width || height;
    }
    int edge = (placement - 22) % 4;
    return edge <= 1 ? width : height;
}

void reportFrameToScrollMode(std::int32_t processIdentifier, std::uint64_t scrollGeneration,
                             const DesktopRect& frame) {
    platform::MainQueue::async([processIdentifier, scrollGeneration, frame] {
        ScrollModeController::shared().windowFrameDidChange(processIdentifier, scrollGeneration,
                                                            frame);
    });
}

std::optional<std::string> localizedNameOf(std::int32_t processIdentifier) {
    auto application = platform::Workspace::current().runningApplication(processIdentifier);
    return application ? application->localizedName() : std::nullopt;
}

bool revealInFileViewer(const std::string& fileURL) {
    auto url = platform::URL::parse(fileURL);
    if (!url || !url->isFileURL()) {
        return false;
    }
    return platform::FileViewer::current().activateFileViewerSelecting({url->path()});
}

} // namespace

std::optional<WindowCommandController::RestoreMemory>
WindowCommandController::restoreMemory(std::uint32_t windowNumber) const {
    auto found = restoreMemory_.find(windowNumber);
    if (found == restoreMemory_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void WindowCommandController::performCommand(WindowCommand command, std::int32_t processIdentifier,
                                             std::uint64_t scrollGeneration,
                                             std::uint64_t layerGeneration,
                                             WindowCommandSessionTokenPtr token) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (!frontmost || frontmost->processIdentifier() != processIdentifier ||
        !TarvelloSettings::isHintModeEnabled() ||
        TarvelloSettings::isHintModeExcluded(*frontmost) ||
        processIdentifier == platform::ProcessInfo::current().processIdentifier()) {
        KeyboardLayerServices::current().beep->beep();
        return;
    }
    Command request{command, processIdentifier, scrollGeneration, layerGeneration,
                    std::move(token)};
    onQueue([request](auto& controller) { controller.executeCommand(request); });
}

void WindowCommandController::executeCommand(const Command& request) {
    auto& token = *request.token;
    if (!token.isPrepared(request.layerGeneration)) {
        return;
    }
    auto application = accessibility().applicationElement(request.processIdentifier);
    accessibility().setMessagingTimeout(application, messagingTimeout);
    auto window = platform::copyFocusedOrMainWindow(accessibility(), application);
    if (!window) {
        beepOnMain();
        return;
    }
    if (!token.isPrepared(request.layerGeneration)) {
        return;
    }
    if (isClosingWindowCommand(request.command)) {
        token.cancel();
        platform::MainQueue::async([request] {
            ScrollModeController::shared().endAfterClosingWindowCommand(
                request.processIdentifier, request.scrollGeneration, request.layerGeneration,
                request.token);
        });
    }
    switch (request.command) {
    case C::minimize:
        if (accessibility().setAttributeValue(*window, platform::AXAttribute::minimized,
                                              platform::AXValue(true)) !=
            platform::AXError::success) {
            beepOnMain();
        }
        return;
    case C::zoom:
        return pressWindowButton(*window, platform::AXAttribute::zoomButton);
    case C::close:
        return pressWindowButton(*window, platform::AXAttribute::closeButton);
    case C::captureScreenshot:
        return captureAndRevealScreenshot(*window, request.processIdentifier);
    case C::restorePreviousFrame:
        return restorePreviousFrame(*window, request);
    default:
        break;
    }
    if (auto frame = applyFrameCommand(request.command, *window)) {
        reportFrameToScrollMode(request.processIdentifier, request.scrollGeneration, *frame);
    }
}

void WindowCommandController::pressWindowButton(const AXElement& window, const char* button) {
    auto element = platform::copyElementAttribute(accessibility(), window, button);
    if (!element || accessibility().performAction(*element, platform::AXAction::press) !=
                        platform::AXError::success) {
        beepOnMain();
    }
}

void WindowCommandController::captureAndRevealScreenshot(const AXElement& window,
                                                         std::int32_t processIdentifier) {
    auto number = windowNumberOf(window);
    if (!number) {
        beepOnMain();
        return;
    }
    auto name = localizedNameOf(processIdentifier);
    platform::MainQueue::async([number = *number, name] {
        WindowScreenshotService::shared().saveScreenshot(
            number, name, std::nullopt,
            [](std::variant<WindowScreenshotResult, WindowScreenshotError> outcome) {
                auto* saved = std::get_if<WindowScreenshotResult>(&outcome);
                if (!saved || !revealInFileViewer(saved->fileURL)) {
                    KeyboardLayerServices::current().beep->beep();
                }
            });
    });
}

void WindowCommandController::restorePreviousFrame(const AXElement& window,
                                                   const Command& request) {
    auto height = primaryScreenHeight();
    auto number = height ? windowNumberOf(window) : std::nullopt;
    auto found = number ? restoreMemory_.find(*number) : restoreMemory_.end();
    if (found == restoreMemory_.end()) {
        beepOnMain();
        return;
    }
    auto current = readWindowFrame(window, *height);
    if (!current) {
        beepOnMain();
        return;
    }
    auto saved = found->second.savedFrame;
    writeWindowFrame(window, saved, *height);
    auto applied = readWindowFrame(window, *height).value_or(saved);
    restoreMemory_[*number] = {*current, applied};
    reportFrameToScrollMode(request.processIdentifier, request.scrollGeneration,
                            platform::toDesktopSpace(applied, *height));
}

std::optional<DesktopRect> WindowCommandController::applyFrameCommand(WindowCommand command,
                                                                      const AXElement& window) {
    auto displays = platform::Displays::screens();
    auto height = primaryScreenHeight(displays);
    auto current = height ? readWindowFrame(window, *height) : std::nullopt;
    if (!current) {
        beepOnMain();
        return std::nullopt;
    }
    const double h = *height;
    const auto& display = displays[*screenForWindowFrame(*current, displays)];
    bool margins = tiledWindowMarginsEnabled();
    auto usable = usableFrame(display, margins);
    auto placement = windowPlacementIndexForCommand(command);
    ScreenRect target;
    if (placement == noWindowPlacement) {
        std::optional<ScreenRect> moved;
        if (command == C::nextDisplay || command == C::previousDisplay) {
            moved = frameOnAdjacentDisplay(*current, display, displays, command == C::nextDisplay,
                                           margins);
        }
        if (!moved) {
            beepOnMain();
            return std::nullopt;
        }
        target = *moved;
    } else {
        target = computeWindowCommandFrame(placement, *current, usable,
                                           margins ? WindowPlacementGeometry::tileGap : 0);
    }
    if (placement >= 20 && placement < noWindowPlacement) {
        writeWindowFrame(window, {current->x, current->y, target.width, target.height}, h);
        auto readBack = readWindowFrame(window, h);
        if (!readBack) {
            return platform::toDesktopSpace(target, h);
        }
        if (!sizeChanged(placement, *current, *readBack)) {
            // The application kept its size: put the window back where it was.
            writeWindowFrame(window, *current, h);
            return platform::toDesktopSpace(readWindowFrame(window, h).value_or(*current), h);
        }
        ScreenRect next =
            placement >= 22
                ? computeWindowMoveFrame((placement - 22) % 4, *readBack, *current, usable)
                : fitWindowFrameIntoScreen({current->midX() - readBack->width / 2,
                                            current->midY() - readBack->height / 2, readBack->width,
                                            readBack->height},
                                           usable);
        setPosition(window, next, h);
        return platform::toDesktopSpace(readWindowFrame(window, h).value_or(next), h);
    }
    writeWindowFrame(window, target, h);
    // What the application accepted, not what was asked: scroll events must land on the window.
    auto applied = readWindowFrame(window, h).value_or(target);
    bool isNudge = placement >= 16 && placement <= 19;
    if (!isNudge) {
        rememberFrameForRestore(window, *current, applied);
    }
    return platform::toDesktopSpace(applied, h);
}

void WindowCommandController::rememberFrameForRestore(const AXElement& window,
                                                      const ScreenRect& previous,
                                                      const ScreenRect& applied) {
    auto number = windowNumberOf(window);
    if (!number) {
        return;
    }
    if (restoreMemory_.size() > restoreMemoryLimit) {
        restoreMemory_.clear();
    }
    auto saved = previous;
    if (auto found = restoreMemory_.find(*number);
        found != restoreMemory_.end() &&
        framesMatch(found->second.lastAppliedFrame, previous, nearlyEqualTolerance)) {
        saved = found->second.savedFrame;
    }
    restoreMemory_[*number] = {saved, applied};
}

} // namespace tarvello

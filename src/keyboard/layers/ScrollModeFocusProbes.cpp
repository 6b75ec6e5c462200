#include "keyboard/layers/ScrollModeFocusProbes.h"

#include "keyboard/FocusedKeyboardContextAXDetector.h"
#include "keyboard/FrameGeometry.h"
#include "keyboard/KeyboardFocusElementSnapshot.h"
#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"

#include <deque>

namespace tarvello {

namespace {

using platform::AXElement;
using platform::AXError;
namespace AXAttribute = platform::AXAttribute;

platform::Accessibility& accessibility() {
    return platform::Accessibility::current();
}

double now() {
    return platform::Clock::current().uptime();
}

AXElement applicationWithTimeout(std::int32_t processIdentifier, double timeout) {
    auto application = accessibility().applicationElement(processIdentifier);
    accessibility().setMessagingTimeout(application, timeout);
    return application;
}

std::optional<AXElement> slotElement(const platform::AXAttributeResult& slot) {
    return slot.element();
}

bool slotIsTrue(const platform::AXAttributeResult& slot) {
    auto* flag = slot.get<bool>();
    return flag && *flag;
}

std::optional<bool> readFlag(const AXElement& element, std::string_view attribute) {
    auto result = accessibility().copyAttributeValue(element, attribute);
    if (auto* flag = result.get<bool>()) {
        return *flag;
    }
    return std::nullopt;
}

std::optional<std::string> readText(const AXElement& element, std::string_view attribute) {
    return accessibility().copyAttributeValue(element, attribute).string();
}

std::optional<platform::DesktopRect> readFrame(const AXElement& element) {
    auto position = accessibility().copyAttributeValue(element, AXAttribute::position);
    auto size = accessibility().copyAttributeValue(element, AXAttribute::size);
    return frameFromValues(position.succeeded() ? position.value : std::nullopt,
                           size.succeeded() ? size.value : std::nullopt);
}

bool isLargeEnoughField(const platform::DesktopRect& frame) {
    return isAtLeast(frame, ScrollModeFocusProbes::minimumInputFieldSide,
                     ScrollModeFocusProbes::minimumInputFieldSide);
}

// An element that keeps Home and End to itself, or says nothing about the document.
bool stopsDocumentKeys(const std::string& role, const std::optional<std::string>& subrole) {
    return role == platform::AXRole::unknown || isTextInputRole(role) ||
           subrole == platform::AXSubrole::secureTextField || isBlockingControlRole(role);
}

} // namespace

std::optional<AXElement>
ScrollModeFocusProbes::copyFrontmostFocusedWindow(const AXElement& application) {
    auto result = accessibility().copyMultipleAttributeValues(
        application, {AXAttribute::frontmost, AXAttribute::focusedWindow});
    if (!result.succeeded() || result.values->size() != 2 || !slotIsTrue((*result.values)[0])) {
        return std::nullopt;
    }
    return slotElement((*result.values)[1]);
}

std::optional<std::pair<AXElement, AXElement>>
ScrollModeFocusProbes::copyFocusedWindowAndElement(const AXElement& application) {
    auto result = accessibility().copyMultipleAttributeValues(
        application,
        {AXAttribute::frontmost, AXAttribute::focusedWindow, AXAttribute::focusedUIElement});
    if (!result.succeeded() || result.values->size() != 3 || !slotIsTrue((*result.values)[0])) {
        return std::nullopt;
    }
    auto window = slotElement((*result.values)[1]);
    auto element = slotElement((*result.values)[2]);
    if (!window || !element) {
        return std::nullopt;
    }
    return std::pair{*window, *element};
}

std::optional<AXElement> ScrollModeFocusProbes::copyElementAttribute(const AXElement& element,
                                                                     std::string_view attribute) {
    return accessibility().copyAttributeValue(element, attribute).element();
}

bool ScrollModeFocusProbes::isFocusedWindowCandidateStale(
    const ScrollModeFocusedWindowCandidate& candidate, std::int32_t processIdentifier,
    const std::optional<FocusedKeyboardContextAXCandidate>& automatic) {
    auto application = applicationWithTimeout(processIdentifier, focusCheckTimeout);
    if (automatic) {
        if (automatic->focusedWindow != candidate.focusedWindow) {
            return true;
        }
        auto focus = copyFocusedWindowAndElement(application);
        if (!focus || focus->first != candidate.focusedWindow ||
            focus->first != automatic->focusedWindow ||
            focus->second != automatic->focusedElement) {
            return true;
        }
    } else {
        auto window = copyFrontmostFocusedWindow(application);
        if (!window || *window != candidate.focusedWindow) {
            return true;
        }
    }
    if (candidate.focusedWindow.isNull() ||
        candidate.focusedWindow.processIdentifier() != processIdentifier) {
        return true;
    }
    if (!candidate.windowIdentifier) {
        return false;
    }
    auto number = accessibility().windowNumber(candidate.focusedWindow);
    return number.error != AXError::success || number.windowNumber != *candidate.windowIdentifier;
}

WebContentFocusOutcome
ScrollModeFocusProbes::focusWebContent(const ScrollModeWebContentFocusCandidate& candidate,
                                       std::int32_t processIdentifier, bool movesFocus) {
    auto application = applicationWithTimeout(processIdentifier, focusCheckTimeout);
    accessibility().setMessagingTimeout(candidate.webArea, focusCheckTimeout);
    auto focus = copyFocusedWindowAndElement(application);
    if (!focus || focus->first != candidate.focusedWindow || candidate.webArea.isNull() ||
        candidate.webArea.processIdentifier() != processIdentifier) {
        return WebContentFocusOutcome::focusLost;
    }
    if (focus->second == candidate.webArea) {
        return WebContentFocusOutcome::unchanged;
    }
    if (focus->second != candidate.initiallyFocusedElement) {
        return WebContentFocusOutcome::focusLost;
    }
    if (!movesFocus) {
        return WebContentFocusOutcome::unchanged;
    }
    auto result = accessibility().setAttributeValue(candidate.webArea, AXAttribute::focused, true);
    return result == AXError::success ? WebContentFocusOutcome::focused
                                      : WebContentFocusOutcome::unchanged;
}

bool ScrollModeFocusProbes::isFocusInNonEditableWebContent(
    std::int32_t processIdentifier, const ScrollModeDocumentBoundaryJumpToken& token) {
    if (token.isCancelled()) {
        return false;
    }
    auto application = applicationWithTimeout(processIdentifier, documentTestTimeout);
    if (readFlag(application, AXAttribute::frontmost) != true) {
        return false;
    }
    auto element = copyElementAttribute(application, AXAttribute::focusedUIElement);
    if (!element || token.isCancelled()) {
        return false;
    }
    accessibility().setMessagingTimeout(*element, documentTestTimeout);
    double deadline = now() + documentTestDeadline;
    auto isOver = [&] { return token.isCancelled() || now() > deadline; };
    for (int examined = 0; examined < documentTestWalkLength; ++examined) {
        if (isOver()) {
            return false;
        }
        auto role = readText(*element, AXAttribute::role);
        if (!role) {
            return false;
        }
        auto subrole = readText(*element, AXAttribute::subrole);
        if (stopsDocumentKeys(*role, subrole) ||
            readFlag(*element, AXAttribute::isEditable) == true ||
            copyElementAttribute(*element, AXAttribute::editableAncestor)) {
            return false;
        }
        if (*role == platform::AXRole::webArea) {
            return true;
        }
        if (isOver()) {
            return false;
        }
        element = copyElementAttribute(*element, AXAttribute::parent);
        if (!element) {
            return false;
        }
        accessibility().setMessagingTimeout(*element, documentTestTimeout);
    }
    return false;
}

std::vector<ScrollModeInputField>
ScrollModeFocusProbes::scanInputFields(std::int32_t processIdentifier,
                                       const platform::DesktopRect& clip) {
    auto application = applicationWithTimeout(processIdentifier, inputScanTimeout);
    auto window = copyElementAttribute(application, AXAttribute::focusedWindow);
    if (!window) {
        window = copyElementAttribute(application, AXAttribute::mainWindow);
    }
    auto windowFrame = window ? readFrame(*window) : std::nullopt;
    if (!windowFrame) {
        return {};
    }
    auto area = intersection(*windowFrame, clip);
    if (!area || !isLargeEnoughField(*area)) {
        return {};
    }
    std::vector<ScrollModeInputField> fields;
    std::deque<AXElement> queue{*window};
    double deadline = now() + inputScanDeadline;
    for (int visited = 0; !queue.empty() && visited < inputScanElementLimit &&
                          fields.size() < inputFieldLimit && now() < deadline;
         ++visited) {
        auto element = std::move(queue.front());
        queue.pop_front();
        auto role = readText(element, AXAttribute::role);
        if (role && isTextInputRole(*role) && readFlag(element, AXAttribute::enabled) != false) {
            auto frame = readFrame(element);
            auto visible = frame ? intersection(*frame, *area) : std::nullopt;
            if (visible && isLargeEnoughField(*visible)) {
                fields.push_back({visible->center(), *visible});
            }
        }
        auto children = accessibility().copyAttributeValue(element, AXAttribute::children);
        if (auto* list = children.get<platform::AXElementList>()) {
            queue.insert(queue.end(), list->begin(), list->end());
        }
    }
    return fields;
}

} // namespace tarvello

#include "keyboard/FocusedKeyboardContextAXDetector.h"

#include "keyboard/FrameGeometry.h"
#include "keyboard/TerminalFocusRules.h"
#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"

namespace tarvello {

namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using Detector = FocusedKeyboardContextAXDetector;
using Kind = KeyboardFocusElementClassification::Kind;
namespace AXAttribute = platform::AXAttribute;

platform::Accessibility& accessibility() {
    return platform::Accessibility::current();
}

double now() {
    return platform::Clock::current().uptime();
}

bool isAbsence(AXError error) {
    return error == AXError::noValue || error == AXError::attributeUnsupported;
}

std::optional<std::string> textValue(const std::optional<AXValue>& value) {
    if (auto* text = value ? value->get<std::string>() : nullptr) {
        return *text;
    }
    return std::nullopt;
}

std::optional<bool> flagValue(const std::optional<AXValue>& value) {
    if (auto* flag = value ? value->get<bool>() : nullptr) {
        return *flag;
    }
    return std::nullopt;
}

std::optional<AXElement> elementValue(const std::optional<AXValue>& value) {
    if (auto* element = value ? value->get<AXElement>() : nullptr; element && !element->isNull()) {
        return *element;
    }
    return std::nullopt;
}

struct TerminalDecision {
    enum class Kind { notApplicable, decided, undecided };
    Kind kind = Kind::notApplicable;
    KeyboardFocusContext context;
    std::optional<bool> valueSettable;

    static TerminalDecision decided(KeyboardFocusContext context) {
        return {Kind::decided, context, std::nullopt};
    }
};

TerminalDecision shellDecision(const AXElement& element, double deadline) {
    auto settable =
        Detector::isAttributeSettable(element, AXAttribute::selectedTextRange, deadline);
    if (!settable) {
        return TerminalDecision::decided(KeyboardFocusContext::unknown());
    }
    return TerminalDecision::decided(
        *settable ? KeyboardFocusContext::text(KeyboardTextInputContext::interactiveTerminal)
                  : KeyboardFocusContext::blocked());
}

TerminalDecision terminalDecision(const AXElement& element,
                                  const KeyboardFocusElementSnapshot& snapshot,
                                  const std::optional<std::string>& bundleIdentifier,
                                  double deadline) {
    auto* rule = bundleIdentifier ? terminalFocusRule(*bundleIdentifier) : nullptr;
    if (!rule || snapshot.role != platform::AXRole::textArea || snapshot.isEnabled == false ||
        snapshot.isEditable == false) {
        return {};
    }
    if (!rule->shellDescription) {
        auto valueSettable = Detector::isAttributeSettable(element, AXAttribute::value, deadline);
        if (!valueSettable) {
            return TerminalDecision::decided(KeyboardFocusContext::unknown());
        }
        if (*valueSettable) {
            return {TerminalDecision::Kind::undecided, {}, true};
        }
        return shellDecision(element, deadline);
    }
    auto description = Detector::copyAttribute(element, AXAttribute::description, deadline);
    if (description.failed || (description.value && !description.value->is<std::string>())) {
        return TerminalDecision::decided(KeyboardFocusContext::unknown());
    }
    if (isInteractiveTerminalShell(bundleIdentifier, snapshot.role, textValue(description.value))) {
        return shellDecision(element, deadline);
    }
    return {TerminalDecision::Kind::undecided, {}, std::nullopt};
}

bool isLargeEnough(const platform::DesktopRect& frame) {
    return isUsableFrame(frame) &&
           isAtLeast(frame, Detector::minimumScrollSide, Detector::minimumScrollSide);
}

// One detection: the focused element, its window once resolved, and the focus point.
class Detection final {
public:
    Detection(int processIdentifier, std::optional<FocusedKeyboardContextAXCandidate>& candidate)
        : processIdentifier_(processIdentifier), candidate_(candidate) {}

    KeyboardFocusContext run() {
        if (processIdentifier_ <= 0) {
            return KeyboardFocusContext::unknown();
        }
        if (auto application =
                platform::Workspace::current().runningApplication(processIdentifier_)) {
            bundleIdentifier_ = application->bundleIdentifier();
        }
        deadline_ = now() + Detector::budget;
        application_ = accessibility().applicationElement(processIdentifier_);
        auto focused = elementValue(
            Detector::copyAttribute(application_, AXAttribute::focusedUIElement, deadline_).value);
        if (!focused || focused->processIdentifier() != processIdentifier_ ||
            Detector::hasPassed(deadline_)) {
            return KeyboardFocusContext::unknown();
        }
        focused_ = *focused;
        return walk();
    }

private:
    struct Window {
        AXElement element;
        platform::DesktopRect frame;
    };

    KeyboardFocusContext walk() {
        AXElement current = focused_;
        bool passedWindowLevel = false;
        for (int examined = 0; examined < Detector::maximumWalkLength; ++examined) {
            if (current.processIdentifier() != processIdentifier_ ||
                !Detector::prepare(current, deadline_)) {
                return KeyboardFocusContext::unknown();
            }
            auto snapshot = Detector::readSnapshot(current);
            if (!snapshot || Detector::hasPassed(deadline_)) {
                return KeyboardFocusContext::unknown();
            }
            const auto& element = snapshot->classificationSnapshot;
            if (!focusPoint_ && element.frame && isUsableFrame(*element.frame)) {
                focusPoint_ = element.frame->center();
            }
            auto terminal = terminalDecision(current, element, bundleIdentifier_, deadline_);
            if (terminal.kind == TerminalDecision::Kind::decided) {
                return terminal.context;
            }
            if (auto decided =
                    decide(current, element, terminal.valueSettable, passedWindowLevel)) {
                return *decided;
            }
            if (!snapshot->parent) {
                break;
            }
            current = *snapshot->parent;
        }
        if (!passedWindowLevel) {
            return KeyboardFocusContext::unknown();
        }
        return windowScanCandidate();
    }

    // A final context, or none to go on with the parent.
    std::optional<KeyboardFocusContext> decide(const AXElement& current,
                                               const KeyboardFocusElementSnapshot& element,
                                               std::optional<bool> valueSettableHint,
                                               bool& passedWindowLevel) {
        auto verdict = element.classification();
        switch (verdict.kind) {
        case Kind::textInput:
            return KeyboardFocusContext::text(verdict.textInput);
        case Kind::scrollContainer: {
            auto window = resolveWindow();
            if (!window) {
                return KeyboardFocusContext::unknown();
            }
            auto target = intersection(verdict.frame, window->frame);
            if (target && isLargeEnough(*target)) {
                return KeyboardFocusContext::scrollable(*target,
                                                        focusPoint_.value_or(target->center()));
            }
            return std::nullopt;
        }
        case Kind::editableIfValueSettable: {
            auto settable = valueSettableHint;
            if (!settable) {
                settable = Detector::isAttributeSettable(current, AXAttribute::value, deadline_);
            }
            if (!settable) {
                return KeyboardFocusContext::unknown();
            }
            return *settable ? KeyboardFocusContext::text(KeyboardTextInputContext::editableText)
                             : KeyboardFocusContext::blocked();
        }
        case Kind::scrollContainerWithoutFrame:
            return windowScanCandidate();
        case Kind::blocked:
            return KeyboardFocusContext::blocked();
        case Kind::inspectParent:
            if (element.role == platform::AXRole::window ||
                element.role == platform::AXRole::application) {
                passedWindowLevel = true;
            }
            return std::nullopt;
        case Kind::unknown:
            return KeyboardFocusContext::unknown();
        }
        return KeyboardFocusContext::unknown();
    }

    KeyboardFocusContext windowScanCandidate() {
        auto window = resolveWindow();
        if (!window || !isLargeEnough(window->frame) || Detector::hasPassed(deadline_)) {
            return KeyboardFocusContext::unknown();
        }
        return KeyboardFocusContext::scrollScanCandidate(
            window->frame, focusPoint_.value_or(window->frame.center()));
    }

    // Resolved at most once; a failure ends the detection, so none means unknown.
    std::optional<Window> resolveWindow() {
        if (window_) {
            return window_;
        }
        auto window = Detector::windowOfElement(focused_, application_, deadline_);
        if (!window || window->processIdentifier() != processIdentifier_ ||
            !Detector::prepare(*window, deadline_)) {
            return std::nullopt;
        }
        auto values = Detector::copyAttributes(*window, {AXAttribute::position, AXAttribute::size});
        if (!values) {
            return std::nullopt;
        }
        auto frame = frameFromValues((*values)[0], (*values)[1]);
        if (!frame || Detector::hasPassed(deadline_)) {
            return std::nullopt;
        }
        AutomaticScrollEntryWindowIdentity identity{processIdentifier_, std::nullopt, *frame};
        auto number = accessibility().windowNumber(*window);
        if (number.error == AXError::success && number.windowNumber != 0) {
            identity.windowIdentifier = number.windowNumber;
        }
        candidate_ = FocusedKeyboardContextAXCandidate{focused_, *window, identity};
        window_ = Window{*window, *frame};
        return window_;
    }

    int processIdentifier_;
    std::optional<FocusedKeyboardContextAXCandidate>& candidate_;
    std::optional<std::string> bundleIdentifier_;
    double deadline_ = 0;
    AXElement application_;
    AXElement focused_;
    std::optional<Window> window_;
    std::optional<platform::DesktopPoint> focusPoint_;
};

} // namespace

std::optional<platform::DesktopRect> frameFromValues(const std::optional<AXValue>& position,
                                                     const std::optional<AXValue>& size) {
    auto* origin = position ? position->get<platform::DesktopPoint>() : nullptr;
    auto* extent = size ? size->get<platform::Size>() : nullptr;
    if (!origin || !extent) {
        return std::nullopt;
    }
    return platform::DesktopRect{origin->x, origin->y, extent->width, extent->height};
}

bool FocusedKeyboardContextAXDetector::prepare(const AXElement& element, double deadline) {
    double remaining = deadline - now();
    return remaining >= minimumRemainingTime &&
           accessibility().setMessagingTimeout(element, remaining) == AXError::success;
}

bool FocusedKeyboardContextAXDetector::hasPassed(double deadline) {
    return now() > deadline;
}

FocusedKeyboardContextAXDetector::Read
FocusedKeyboardContextAXDetector::copyAttribute(const AXElement& element,
                                                std::string_view attribute, double deadline) {
    if (!prepare(element, deadline)) {
        return Read::failure();
    }
    auto result = accessibility().copyAttributeValue(element, attribute);
    if (hasPassed(deadline)) {
        return Read::failure();
    }
    if (isAbsence(result.error)) {
        return {};
    }
    if (!result.succeeded() || !result.value) {
        return Read::failure();
    }
    return {false, result.value};
}

std::optional<bool>
FocusedKeyboardContextAXDetector::isAttributeSettable(const AXElement& element,
                                                      std::string_view attribute, double deadline) {
    if (!prepare(element, deadline)) {
        return std::nullopt;
    }
    auto result = accessibility().isAttributeSettable(element, attribute);
    if (hasPassed(deadline) || result.error != AXError::success) {
        return std::nullopt;
    }
    return result.settable;
}

std::optional<FocusedKeyboardContextAXDetector::Values>
FocusedKeyboardContextAXDetector::copyAttributes(const AXElement& element,
                                                 const std::vector<std::string_view>& attributes) {
    auto result = accessibility().copyMultipleAttributeValues(element, attributes);
    if (!result.succeeded() || result.values->size() != attributes.size()) {
        return std::nullopt;
    }
    Values values;
    for (const auto& slot : *result.values) {
        if (slot.error == AXError::success) {
            values.push_back(slot.value);
        } else if (isAbsence(slot.error)) {
            values.push_back(std::nullopt);
        } else {
            return std::nullopt;
        }
    }
    return values;
}

std::optional<FocusedKeyboardContextAXDetector::ElementSnapshot>
FocusedKeyboardContextAXDetector::readSnapshot(const AXElement& element) {
    auto values = copyAttributes(
        element,
        {AXAttribute::role, AXAttribute::subrole, AXAttribute::enabled, AXAttribute::isEditable,
         AXAttribute::editableAncestor, AXAttribute::parent, AXAttribute::verticalScrollBar,
         AXAttribute::horizontalScrollBar, AXAttribute::position, AXAttribute::size});
    if (!values) {
        return std::nullopt;
    }
    const auto& slot = *values;
    ElementSnapshot snapshot;
    auto& classified = snapshot.classificationSnapshot;
    classified.role = textValue(slot[0]);
    classified.subrole = textValue(slot[1]);
    classified.isEnabled = flagValue(slot[2]);
    classified.isEditable = flagValue(slot[3]);
    classified.hasEditableAncestor = elementValue(slot[4]).has_value();
    snapshot.parent = elementValue(slot[5]);
    classified.hasVerticalScrollBar = elementValue(slot[6]).has_value();
    classified.hasHorizontalScrollBar = elementValue(slot[7]).has_value();
    classified.frame = frameFromValues(slot[8], slot[9]);
    return snapshot;
}

std::optional<AXElement> FocusedKeyboardContextAXDetector::windowOfElement(
    const AXElement& element, const AXElement& applicationElement, double deadline) {
    for (auto attribute : {AXAttribute::window, AXAttribute::topLevelUIElement}) {
        auto read = copyAttribute(element, attribute, deadline);
        if (read.failed) {
            return std::nullopt;
        }
        if (read.value) {
            return elementValue(read.value);
        }
    }
    if (!prepare(applicationElement, deadline)) {
        return std::nullopt;
    }
    auto values =
        copyAttributes(applicationElement, {AXAttribute::focusedWindow, AXAttribute::mainWindow});
    if (!values || hasPassed(deadline)) {
        return std::nullopt;
    }
    for (const auto& value : *values) {
        if (auto window = elementValue(value)) {
            return window;
        }
    }
    return std::nullopt;
}

KeyboardFocusContext FocusedKeyboardContextAXDetector::detect(
    int processIdentifier, std::optional<FocusedKeyboardContextAXCandidate>& candidate) {
    return Detection(processIdentifier, candidate).run();
}

} // namespace tarvello

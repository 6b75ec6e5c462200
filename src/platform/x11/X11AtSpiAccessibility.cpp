#include "platform/x11/X11AtSpiAccessibility.h"

#include "platform/x11/X11AtSpiAccessibilityReader.h"

namespace tarvello::platform {

X11AtSpiAccessibility::X11AtSpiAccessibility(X11Accessibility& windows,
                                             std::shared_ptr<X11DesktopState> state,
                                             Options options)
    : windows_(windows), state_(std::move(state)), options_(std::move(options)),
      interest_(std::make_shared<X11AtSpiEventInterest>()),
      link_({options_.sessionBusAddress, options_.defaultTimeout},
            [this](const std::shared_ptr<AtSpiBus>& bus) {
                auto fresh = std::make_unique<X11AtSpiEvents>(
                    bus, elements_, interest_, [&windows = windows_](const X11DesktopEvent& event) {
                        windows.deliver(event);
                    });
                // The events of a bus that hung up end on the main thread, where theirs are
                // handed over.
                std::shared_ptr<X11AtSpiEvents> previous = std::exchange(events_, std::move(fresh));
                if (previous) {
                    MainQueue::async([previous] {});
                }
            }) {
    windows_.setForeignElements({[this](int pid, std::uint64_t token) {
                                     auto entry = elements_.entry(token);
                                     return entry && entry->processIdentifier == pid;
                                 },
                                 [this](std::uint64_t token) -> std::uint64_t {
                                     auto entry = elements_.entry(token);
                                     return entry ? entry->windowToken : 0;
                                 }});
}

X11AtSpiAccessibility::~X11AtSpiAccessibility() {
    windows_.setForeignElements({});
}

std::shared_ptr<AtSpiBus> X11AtSpiAccessibility::bus() {
    return link_.bus();
}

void X11AtSpiAccessibility::connectInBackground() {
    link_.connectInBackground();
}

bool X11AtSpiAccessibility::isActiveWindow(int processIdentifier, std::uint64_t window) const {
    auto snapshot = state_->snapshot();
    auto focused = snapshot->focusedWindow(processIdentifier);
    return snapshot->activeProcess() == processIdentifier && focused &&
           X11Element::window(*focused) == window;
}

bool X11AtSpiAccessibility::isProcessTrusted() {
    return windows_.isProcessTrusted() && link_.isTrusted();
}

bool X11AtSpiAccessibility::isProcessTrustedWithPrompt(bool prompt) {
    bool trusted = isProcessTrusted();
    if (!trusted && prompt && windows_.isProcessTrusted()) {
        link_.prompt();
    }
    return trusted;
}

std::optional<bool> X11AtSpiAccessibility::processTrust(bool prompt) {
    if (!windows_.isProcessTrusted()) {
        return false;
    }
    auto trusted = link_.trust();
    if (trusted == false && prompt) {
        link_.prompt();
    }
    return trusted;
}

AXElement X11AtSpiAccessibility::applicationElement(int processIdentifier) {
    return windows_.applicationElement(processIdentifier);
}

AXElement X11AtSpiAccessibility::systemWideElement() {
    return windows_.systemWideElement();
}

AXAttributeResult X11AtSpiAccessibility::copyAttributeValue(const AXElement& element,
                                                            std::string_view attribute) {
    if (element.isNull()) {
        return {AXError::illegalArgument, std::nullopt};
    }
    auto token = element.token();
    auto pid = element.processIdentifier();
    bool object = X11AtSpiElements::isObjectToken(token);
    bool menu = X11AtSpiElements::isMenuToken(token);
    bool focusQuery = attribute == AXAttribute::focusedUIElement &&
                      (token == X11Element::application || token == X11Element::systemWide);
    bool windowChildren = isWindowToken(token) && attribute == AXAttribute::children;
    bool windowShown = isWindowToken(token) && attribute == visibleChildren;
    bool menuBar = token == X11Element::application && attribute == AXAttribute::menuBar;
    if (!object && !menu && !focusQuery && !windowChildren && !windowShown && !menuBar) {
        if (token == X11Element::systemWide && attribute == "AXFocusedApplication") {
            auto active = state_->snapshot()->activeProcess();
            return active ? value(AXElement(*active, X11Element::application)) : noValue();
        }
        return windows_.copyAttributeValue(element, attribute);
    }
    auto connected = bus();
    if (!connected) {
        if (windowShown) {
            return unsupported();
        }
        return windowChildren ? windows_.copyAttributeValue(element, attribute)
                              : AXAttributeResult{AXError::cannotComplete, std::nullopt};
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    if (focusQuery) {
        auto focusedPid = token == X11Element::systemWide ? reader.snapshot().activeProcess()
                                                          : std::optional(pid);
        auto window = focusedPid ? reader.snapshot().focusedWindow(*focusedPid) : std::nullopt;
        auto frame = window ? reader.frameOf(*focusedPid, *window) : std::nullopt;
        auto focused = frame ? reader.firstWithState(*frame, AtSpiState::focused) : std::nullopt;
        if (focused) {
            std::lock_guard lock(focusMutex_);
            lastFocused_[{*focusedPid, *window}] = *focused;
        } else if (frame) {
            focused = keptFocus(reader, *focusedPid, *window);
        }
        if (!focused) {
            return noValue();
        }
        return value(AXElement(
            *focusedPid, elements_.tokenOf(*focusedPid, *focused, X11Element::window(*window))));
    }
    if (windowChildren) {
        if (!windows_.copyAttributeValue(element, AXAttribute::role).succeeded()) {
            return {AXError::invalidElement, std::nullopt};
        }
        auto frame = reader.frameOfWindowToken(pid, token);
        if (!frame) {
            return value(AXElementList{});
        }
        auto frameToken = elements_.tokenOf(pid, *frame, token);
        if (!elements_.freshChildren(frameToken, Clock::current().uptime(), nodeLifetime)) {
            reader.prefetchTree(pid, frameToken, *frame, token);
        }
        auto children = reader.children(pid, *frame, token, "frame", frameToken);
        for (auto popover : reader.popoversOf(token)) {
            children.emplace_back(pid, popover);
        }
        return value(std::move(children));
    }
    if (windowShown) {
        if (!windows_.copyAttributeValue(element, AXAttribute::role).succeeded()) {
            return {AXError::invalidElement, std::nullopt};
        }
        auto shown = reader.shownChildren(pid, 0, token);
        return shown ? value(std::move(*shown)) : unsupported();
    }
    if (menuBar) {
        auto window = reader.snapshot().focusedWindow(pid);
        auto frame = window ? reader.frameOf(pid, *window) : std::nullopt;
        auto bar = frame ? reader.search(
                               *frame,
                               [](const AtSpiNode& node) { return node.roleName == "menu bar"; }, 4)
                         : std::nullopt;
        if (!bar) {
            return noValue();
        }
        return value(AXElement(pid, elements_.tokenOf(pid, *bar, X11Element::window(*window))));
    }
    auto entry = elements_.entry(token);
    if (!entry || entry->processIdentifier != pid) {
        return {AXError::invalidElement, std::nullopt};
    }
    return readObject(reader, element, *entry, attribute);
}

AXMultipleAttributeResult X11AtSpiAccessibility::copyMultipleAttributeValues(
    const AXElement& element, const std::vector<std::string_view>& attributes) {
    std::vector<AXAttributeResult> values;
    for (auto attribute : attributes) {
        auto answer = copyAttributeValue(element, attribute);
        if (answer.error == AXError::invalidElement || answer.error == AXError::illegalArgument ||
            answer.error == AXError::cannotComplete) {
            return {answer.error, std::nullopt};
        }
        values.push_back(std::move(answer));
    }
    return {AXError::success, std::move(values)};
}

AXSettableResult X11AtSpiAccessibility::isAttributeSettable(const AXElement& element,
                                                            std::string_view attribute) {
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.isAttributeSettable(element, attribute);
    }
    auto role = copyAttributeValue(element, AXAttribute::role);
    if (!role.succeeded()) {
        return {role.error, false};
    }
    auto name = role.string().value_or("");
    auto flag = [&](const char* state) {
        return copyAttributeValue(element, state).get<bool>() != nullptr;
    };
    if (attribute == AXAttribute::focused) {
        return {AXError::success, flag(AXAttribute::focused)};
    }
    if (attribute == AXAttribute::value) {
        bool editable = copyAttributeValue(element, AXAttribute::isEditable).get<bool>() &&
                        *copyAttributeValue(element, AXAttribute::isEditable).get<bool>();
        return {AXError::success, (isTextRole(name) && editable) || isValueRole(name)};
    }
    if (attribute == "AXSelected") {
        return {AXError::success,
                name == AXRole::tab || name == AXRole::row || name == AXRole::cell};
    }
    return {AXError::success, false};
}

AXError X11AtSpiAccessibility::setAttributeValue(const AXElement& element,
                                                 std::string_view attribute, const AXValue& value) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.setAttributeValue(element, attribute, value);
    }
    auto entry = elements_.entry(element.token());
    auto connected = bus();
    if (!entry || entry->processIdentifier != element.processIdentifier()) {
        return AXError::invalidElement;
    }
    if (!connected) {
        return AXError::cannotComplete;
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    auto error = writeObject(reader, element, *entry, attribute, value);
    elements_.forgetNode(element.token());
    return error;
}

AXWindowNumberResult X11AtSpiAccessibility::windowNumber(const AXElement& element) {
    if (!X11AtSpiElements::isObjectToken(element.token()) &&
        !X11AtSpiElements::isMenuToken(element.token())) {
        return windows_.windowNumber(element);
    }
    auto window = copyAttributeValue(element, AXAttribute::window).element();
    if (!window) {
        return {AXError::failure, 0};
    }
    return windows_.windowNumber(*window);
}

AXEventSubscription X11AtSpiAccessibility::subscribeToEvents(int processIdentifier,
                                                             AXEventKinds kinds) {
    // Never waits: a bus found later registers what is wanted then.
    link_.connectInBackground();
    return interest_->subscribe(processIdentifier, kinds);
}

AXObserverCreation X11AtSpiAccessibility::createObserver(int processIdentifier,
                                                         AXObserverCallback callback) {
    // The bus's events flow from the first observer on.
    bus();
    return windows_.createObserver(processIdentifier, callback);
}

} // namespace tarvello::platform

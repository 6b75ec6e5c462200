#include "platform/x11/X11BadgeDock.h"

#include "platform/desktop/AXAnswers.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/fs/URL.h"
#include "platform/x11/X11DesktopEvents.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11Observer.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

using axanswers::noValue;
using axanswers::unsupported;
using axanswers::value;

// Tokens of the Dock's own elements, apart from the window tokens of applications.
constexpr std::uint64_t listToken = 0x20ull << 40;
constexpr std::uint64_t itemKind = 0x21ull << 40;
constexpr std::uint64_t processMask = 0xFFFFFFFFull;

std::uint64_t itemToken(int processIdentifier) {
    return itemKind | (static_cast<std::uint64_t>(processIdentifier) & processMask);
}

// The application an item stands for while it runs and has a desktop entry.
const X11Application* itemApplication(const X11Snapshot& snapshot, std::uint64_t token) {
    if (X11Element::kindOf(token) != itemKind) {
        return nullptr;
    }
    const auto* application = snapshot.application(static_cast<int>(token & processMask));
    if (!application) {
        return nullptr;
    }
    auto path = application->running->bundlePath();
    bool hasEntry = path && path->ends_with(".desktop") && application->running->bundleIdentifier();
    return hasEntry ? application : nullptr;
}

AXElementList items(const X11Snapshot& snapshot) {
    AXElementList list;
    for (auto pid : snapshot.launchOrder) {
        if (itemApplication(snapshot, itemToken(pid))) {
            list.emplace_back(X11BadgeDock::processIdentifier, itemToken(pid));
        }
    }
    return list;
}

bool elementExists(const X11Snapshot& snapshot, std::uint64_t token) {
    return token == X11Element::application || token == listToken ||
           itemApplication(snapshot, token) != nullptr;
}

AXElement own(std::uint64_t token) {
    return AXElement(X11BadgeDock::processIdentifier, token);
}

} // namespace

// ICCCM and the window-manager hints carry no count: asking for attention is the mark alone.
constexpr const char* attentionMark = "!";

X11BadgeDock::X11BadgeDock(Accessibility& others, std::shared_ptr<X11DesktopState> state,
                           Labels labels, Attention attention)
    : others_(others), state_(std::move(state)), labels_(std::move(labels)),
      attention_(std::move(attention)) {}

bool X11BadgeDock::exists(std::uint64_t token) const {
    return elementExists(*state_->snapshot(), token);
}

AXAttributeResult X11BadgeDock::read(std::uint64_t token, std::string_view attribute) const {
    auto snapshot = state_->snapshot();
    if (token == X11Element::application) {
        if (attribute == AXAttribute::role) {
            return value(AXRole::application);
        }
        if (attribute == AXAttribute::title) {
            return value("Dock");
        }
        if (attribute == AXAttribute::children) {
            return value(AXElementList{own(listToken)});
        }
        return attribute == AXAttribute::parent ? noValue() : unsupported();
    }
    if (token == listToken) {
        if (attribute == AXAttribute::role) {
            return value(AXRole::list);
        }
        if (attribute == AXAttribute::children) {
            return value(items(*snapshot));
        }
        return attribute == AXAttribute::parent ? value(own(X11Element::application))
                                                : unsupported();
    }
    const auto* application = itemApplication(*snapshot, token);
    if (!application) {
        return {AXError::invalidElement, std::nullopt};
    }
    auto state = application->running->state();
    if (attribute == AXAttribute::role) {
        return value("AXDockItem");
    }
    if (attribute == AXAttribute::subrole) {
        return value("AXApplicationDockItem");
    }
    if (attribute == AXAttribute::title) {
        return state.localizedName ? value(*state.localizedName) : noValue();
    }
    if (attribute == AXAttribute::url) {
        return value(AXURL{URL::fileURL(*state.bundlePath).absoluteString()});
    }
    if (attribute == AXAttribute::statusLabel) {
        auto label = labels_(*state.bundleIdentifier);
        if (!label && attention_ && attention_(application->running->processIdentifier())) {
            label = attentionMark;
        }
        return label ? value(*label) : noValue();
    }
    if (attribute == AXAttribute::parent) {
        return value(own(listToken));
    }
    return attribute == AXAttribute::children ? value(AXElementList{}) : unsupported();
}

void X11BadgeDock::labelsChanged(const std::vector<std::string>& desktopIds) {
    tellItemsChanged([&](const RunningApplication& running) {
        auto identifier = running.bundleIdentifier().value_or("");
        return std::find(desktopIds.begin(), desktopIds.end(), identifier) != desktopIds.end();
    });
}

void X11BadgeDock::attentionChanged(const std::vector<std::int32_t>& processIdentifiers) {
    tellItemsChanged([&](const RunningApplication& running) {
        return std::find(processIdentifiers.begin(), processIdentifiers.end(),
                         running.processIdentifier()) != processIdentifiers.end();
    });
}

void X11BadgeDock::tellItemsChanged(const std::function<bool(const RunningApplication&)>& changed) {
    auto snapshot = state_->snapshot();
    std::vector<std::shared_ptr<X11Observer>> listening;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : observers_) {
            if (auto observer = weak.lock()) {
                listening.push_back(std::move(observer));
            }
        }
    }
    for (const auto& element : items(*snapshot)) {
        if (!changed(*itemApplication(*snapshot, element.token())->running)) {
            continue;
        }
        for (const auto& observer : listening) {
            observer->deliver(element, {element.token(), listToken, X11Element::application},
                              AXNotification::valueChanged);
        }
    }
}

bool X11BadgeDock::isProcessTrusted() {
    return others_.isProcessTrusted();
}

bool X11BadgeDock::isProcessTrustedWithPrompt(bool prompt) {
    return others_.isProcessTrustedWithPrompt(prompt);
}

std::optional<bool> X11BadgeDock::processTrust(bool prompt) {
    return others_.processTrust(prompt);
}

AXElement X11BadgeDock::applicationElement(int pid) {
    return pid == processIdentifier ? own(X11Element::application)
                                    : others_.applicationElement(pid);
}

AXElement X11BadgeDock::systemWideElement() {
    return others_.systemWideElement();
}

AXAttributeResult X11BadgeDock::copyAttributeValue(const AXElement& element,
                                                   std::string_view attribute) {
    return isOwn(element) ? read(element.token(), attribute)
                          : others_.copyAttributeValue(element, attribute);
}

AXMultipleAttributeResult
X11BadgeDock::copyMultipleAttributeValues(const AXElement& element,
                                          const std::vector<std::string_view>& attributes) {
    if (!isOwn(element)) {
        return others_.copyMultipleAttributeValues(element, attributes);
    }
    std::vector<AXAttributeResult> values;
    for (auto attribute : attributes) {
        auto answer = read(element.token(), attribute);
        if (answer.error == AXError::invalidElement) {
            return {answer.error, std::nullopt};
        }
        values.push_back(std::move(answer));
    }
    return {AXError::success, std::move(values)};
}

AXSettableResult X11BadgeDock::isAttributeSettable(const AXElement& element,
                                                   std::string_view attribute) {
    if (!isOwn(element)) {
        return others_.isAttributeSettable(element, attribute);
    }
    return {exists(element.token()) ? AXError::success : AXError::invalidElement, false};
}

AXError X11BadgeDock::setAttributeValue(const AXElement& element, std::string_view attribute,
                                        const AXValue& value) {
    if (!isOwn(element)) {
        return others_.setAttributeValue(element, attribute, value);
    }
    return exists(element.token()) ? AXError::attributeUnsupported : AXError::invalidElement;
}

AXError X11BadgeDock::performAction(const AXElement& element, std::string_view action) {
    if (!isOwn(element)) {
        return others_.performAction(element, action);
    }
    return exists(element.token()) ? AXError::actionUnsupported : AXError::invalidElement;
}

AXActionNamesResult X11BadgeDock::copyActionNames(const AXElement& element) {
    if (!isOwn(element)) {
        return others_.copyActionNames(element);
    }
    return {exists(element.token()) ? AXError::success : AXError::invalidElement, {}};
}

AXElementResult X11BadgeDock::elementAtPosition(const AXElement& application, float x, float y) {
    // The Dock is nowhere on screen.
    return isOwn(application) ? AXElementResult{AXError::noValue, {}}
                              : others_.elementAtPosition(application, x, y);
}

AXWindowNumberResult X11BadgeDock::windowNumber(const AXElement& element) {
    return isOwn(element) ? AXWindowNumberResult{AXError::failure, 0}
                          : others_.windowNumber(element);
}

AXObserverCreation X11BadgeDock::createObserver(int pid, AXObserverCallback callback) {
    if (pid != processIdentifier) {
        return others_.createObserver(pid, callback);
    }
    if (!callback) {
        return {AXError::illegalArgument, nullptr};
    }
    auto observer = std::make_shared<X11Observer>(
        pid, callback, [weak = std::weak_ptr<X11DesktopState>(state_)](int, std::uint64_t token) {
            auto state = weak.lock();
            return state && elementExists(*state->snapshot(), token);
        });
    std::lock_guard lock(mutex_);
    observers_.push_back(observer);
    return {AXError::success, observer};
}

} // namespace tarvello::platform

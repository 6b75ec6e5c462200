#include "platform/sim/SimulatedAccessibility.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedAttributes.h"
#include "platform/sim/SimulatedObserver.h"

#include <algorithm>
#include <limits>

namespace tarvello::platform {

namespace {

using Node = SimulatedWorld::Node;

// The deepest descendant whose frame holds the point; later children lie on top.
std::uint64_t deepestElementAt(SimulatedWorld& world, std::uint64_t token, DesktopPoint point) {
    auto* node = world.nodeLocked(token);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        auto* child = world.nodeLocked(*it);
        if (child && child->frame && child->frame->contains(point)) {
            return deepestElementAt(world, *it, point);
        }
    }
    return token;
}

AXError writeWindowAttribute(SimulatedWorld& world, const Node& node, std::string_view attribute,
                             const AXValue& value, SimulatedEffects& effects) {
    auto number = node.windowNumber;
    auto* window = world.windowLocked(number);
    if (attribute == AXAttribute::minimized) {
        auto* minimized = value.get<bool>();
        if (!minimized) {
            return AXError::illegalArgument;
        }
        world.setMinimizedLocked(number, *minimized, effects);
        return AXError::success;
    }
    if (attribute == AXAttribute::position) {
        auto* position = value.get<DesktopPoint>();
        if (!position) {
            return AXError::illegalArgument;
        }
        world.moveWindowLocked(
            number,
            DesktopRect{position->x, position->y, window->bounds.width, window->bounds.height},
            effects);
        return AXError::success;
    }
    if (attribute == AXAttribute::size) {
        auto* size = value.get<Size>();
        if (!size) {
            return AXError::illegalArgument;
        }
        auto granted = world.grantedSizeLocked(*window, *size);
        world.moveWindowLocked(
            number, DesktopRect{window->bounds.x, window->bounds.y, granted.width, granted.height},
            effects);
        return AXError::success;
    }
    if (attribute == AXAttribute::main) {
        auto* main = value.get<bool>();
        if (!main) {
            return AXError::illegalArgument;
        }
        if (*main) {
            world.raiseWindowLocked(number, effects);
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

// A title-bar button: close ends the window, zoom fills its display and back.
// A menu item takes a press unless it is disabled; each press is recorded with its title.
AXError pressMenuItemLocked(SimulatedWorld& world, const Node& item) {
    auto enabled = item.attributes.find(AXAttribute::enabled);
    if (enabled != item.attributes.end() && enabled->second == AXValue(false)) {
        return AXError::cannotComplete;
    }
    if (auto* application = world.applicationLocked(item.processIdentifier)) {
        application->menuItemPresses.push_back(item.title.value_or(""));
    }
    return AXError::success;
}

void pressWindowButtonLocked(SimulatedWorld& world, const Node& button, SimulatedEffects& effects) {
    auto number = world.enclosingWindowLocked(button.token);
    if (!number) {
        return;
    }
    if (button.windowButton == SimulatedWorld::WindowButton::close) {
        world.closeWindowLocked(*number, effects);
    } else {
        world.zoomWindowLocked(*number, effects);
    }
}

} // namespace

std::optional<AXError> SimulatedAccessibility::admit(SimulatedWorld& world,
                                                     const AXElement& element,
                                                     const char* operation, std::string_view name,
                                                     std::optional<AXValue> value) {
    double latency = 0;
    double timeout = 0;
    {
        std::lock_guard lock(world.mutex);
        world.recordCallLocked({operation, std::string(name), element.processIdentifier(),
                                MainQueue::isMainThread(), std::move(value)});
        if (!world.trusted) {
            return AXError::apiDisabled;
        }
        if (element.isNull()) {
            return AXError::illegalArgument;
        }
        auto* node = world.nodeLocked(element.token());
        auto* application = node ? world.applicationLocked(node->processIdentifier) : nullptr;
        if (!application || node->processIdentifier != element.processIdentifier()) {
            return AXError::invalidElement;
        }
        latency = application->unresponsive ? std::numeric_limits<double>::infinity()
                                            : node->latency.value_or(application->latency);
        timeout = element.messagingTimeout() > 0 ? element.messagingTimeout()
                                                 : world.defaultMessagingTimeout;
    }
    if (latency > timeout) {
        Scheduler::current().sleep(timeout);
        return AXError::cannotComplete;
    }
    if (latency > 0) {
        Scheduler::current().sleep(latency);
    }
    return std::nullopt;
}

bool SimulatedAccessibility::isProcessTrusted() {
    std::lock_guard lock(world_->mutex);
    return world_->trusted && world_->trustAnswered;
}

bool SimulatedAccessibility::isProcessTrustedWithPrompt(bool prompt) {
    std::lock_guard lock(world_->mutex);
    bool trusted = world_->trusted && world_->trustAnswered;
    if (prompt && !trusted) {
        ++world_->trustPrompts;
    }
    return trusted;
}

std::optional<bool> SimulatedAccessibility::processTrust(bool prompt) {
    {
        std::lock_guard lock(world_->mutex);
        if (!world_->trustAnswered) {
            return std::nullopt;
        }
    }
    return isProcessTrustedWithPrompt(prompt);
}

bool SimulatedAccessibility::isServiceMissing() {
    std::lock_guard lock(world_->mutex);
    return world_->accessibilityServiceMissing;
}

AXElement SimulatedAccessibility::applicationElement(int processIdentifier) {
    // Without the world's lock: background reads of thousands of windows keep it busy.
    if (auto node = world_->publishedApplicationNode(processIdentifier)) {
        return AXElement(processIdentifier, *node);
    }
    // Like any element of a process that is not there, it answers "invalid".
    return AXElement(processIdentifier, 0);
}

AXAttributeResult SimulatedAccessibility::copyAttributeValue(const AXElement& element,
                                                             std::string_view attribute) {
    if (auto refused = admit(*world_, element, "copyAttributeValue", attribute)) {
        return {*refused, std::nullopt};
    }
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(element.token());
    if (!node) {
        return {AXError::invalidElement, std::nullopt};
    }
    if (auto code = world_->consumeInjectionLocked(element.token(), SimulatedCall::read,
                                                   std::string(attribute))) {
        return {axErrorFromCode(*code), std::nullopt};
    }
    return readSimulatedAttribute(*world_, *node, attribute);
}

AXMultipleAttributeResult SimulatedAccessibility::copyMultipleAttributeValues(
    const AXElement& element, const std::vector<std::string_view>& attributes) {
    std::string names;
    for (auto attribute : attributes) {
        names += names.empty() ? "" : ",";
        names += attribute;
    }
    if (auto refused = admit(*world_, element, "copyMultipleAttributeValues", names)) {
        return {*refused, std::nullopt};
    }
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(element.token());
    if (!node) {
        return {AXError::invalidElement, std::nullopt};
    }
    std::vector<AXAttributeResult> slots;
    for (auto attribute : attributes) {
        if (auto code = world_->consumeInjectionLocked(element.token(), SimulatedCall::read,
                                                       std::string(attribute))) {
            slots.push_back({axErrorFromCode(*code), std::nullopt});
        } else {
            slots.push_back(readSimulatedAttribute(*world_, *node, attribute));
        }
    }
    if (auto it = world_->multipleReadCountAdjustments.find(element.token());
        it != world_->multipleReadCountAdjustments.end()) {
        if (it->second < 0) {
            slots.resize(slots.size() - std::min<std::size_t>(slots.size(), -it->second));
        } else {
            slots.resize(slots.size() + it->second, {AXError::noValue, std::nullopt});
        }
    }
    return {AXError::success, std::move(slots)};
}

AXSettableResult SimulatedAccessibility::isAttributeSettable(const AXElement& element,
                                                             std::string_view attribute) {
    if (auto refused = admit(*world_, element, "isAttributeSettable", attribute)) {
        return {*refused, false};
    }
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(element.token());
    if (!node) {
        return {AXError::invalidElement, false};
    }
    if (auto code = world_->consumeInjectionLocked(element.token(), SimulatedCall::settable,
                                                   std::string(attribute))) {
        return {axErrorFromCode(*code), false};
    }
    if (auto it = world_->settableAttributes.find(
            std::pair<std::uint64_t, std::string>(element.token(), std::string(attribute)));
        it != world_->settableAttributes.end()) {
        return {AXError::success, it->second};
    }
    bool windowWrite = node->kind == SimulatedWorld::NodeKind::window &&
                       (attribute == AXAttribute::position || attribute == AXAttribute::size ||
                        attribute == AXAttribute::minimized || attribute == AXAttribute::main);
    return {AXError::success, windowWrite};
}

AXError SimulatedAccessibility::setAttributeValue(const AXElement& element,
                                                  std::string_view attribute,
                                                  const AXValue& value) {
    if (auto refused = admit(*world_, element, "setAttributeValue", attribute, value)) {
        return *refused;
    }
    SimulatedEffects effects;
    AXError result = AXError::attributeUnsupported;
    {
        std::lock_guard lock(world_->mutex);
        auto* node = world_->nodeLocked(element.token());
        if (!node) {
            return AXError::invalidElement;
        }
        if (auto code = world_->consumeInjectionLocked(element.token(), SimulatedCall::write,
                                                       std::string(attribute))) {
            return axErrorFromCode(*code);
        }
        if (auto it = node->attributes.find(attribute); it != node->attributes.end()) {
            it->second = value;
            result = AXError::success;
        } else if (node->kind == SimulatedWorld::NodeKind::application &&
                   (attribute == AXAttribute::manualAccessibility ||
                    attribute == AXAttribute::enhancedUserInterface)) {
            result = world_->writeAssistiveSwitchLocked(
                *world_->applicationLocked(node->processIdentifier), attribute, value);
        } else if (node->kind == SimulatedWorld::NodeKind::window) {
            result = writeWindowAttribute(*world_, *node, attribute, value, effects);
        }
    }
    world_->flush(std::move(effects));
    return result;
}

AXError SimulatedAccessibility::performAction(const AXElement& element, std::string_view action) {
    if (auto refused = admit(*world_, element, "performAction", action)) {
        return *refused;
    }
    SimulatedEffects effects;
    AXError result = AXError::actionUnsupported;
    {
        std::lock_guard lock(world_->mutex);
        auto* node = world_->nodeLocked(element.token());
        if (!node) {
            return AXError::invalidElement;
        }
        if (auto code = world_->consumeInjectionLocked(element.token(), SimulatedCall::action,
                                                       std::string(action))) {
            return axErrorFromCode(*code);
        }
        if (node->kind == SimulatedWorld::NodeKind::window && action == AXAction::raise) {
            world_->raiseWindowLocked(node->windowNumber, effects);
            result = AXError::success;
        } else if (node->windowButton != SimulatedWorld::WindowButton::none &&
                   action == AXAction::press) {
            pressWindowButtonLocked(*world_, *node, effects);
            result = AXError::success;
        } else if (node->role == AXRole::menuItem && action == AXAction::press) {
            result = pressMenuItemLocked(*world_, *node);
        } else if (node->actions.count(action)) {
            result = AXError::success;
        }
    }
    world_->flush(std::move(effects));
    return result;
}

AXActionNamesResult SimulatedAccessibility::copyActionNames(const AXElement& element) {
    if (auto refused = admit(*world_, element, "copyActionNames", "")) {
        return {*refused, {}};
    }
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(element.token());
    if (!node) {
        return {AXError::invalidElement, {}};
    }
    if (auto code =
            world_->consumeInjectionLocked(element.token(), SimulatedCall::read, "AXActionNames")) {
        return {axErrorFromCode(*code), {}};
    }
    AXActionNamesResult result;
    if (node->kind == SimulatedWorld::NodeKind::window) {
        result.names.push_back(AXAction::raise);
    }
    result.names.insert(result.names.end(), node->actions.begin(), node->actions.end());
    return result;
}

AXElement SimulatedAccessibility::systemWideElement() {
    return AXElement(0, systemWideToken);
}

AXElementResult SimulatedAccessibility::systemWideElementAtPosition(const AXElement& systemWide,
                                                                    DesktopPoint point) {
    AXElement hitApplication;
    std::uint64_t windowNode = 0;
    {
        std::lock_guard lock(world_->mutex);
        if (auto number = world_->windowAtLocked(point)) {
            const auto& window = world_->windows.at(*number);
            hitApplication =
                world_->elementLocked(world_->applicationLocked(window.processIdentifier)->node);
            windowNode = window.node;
        }
    }
    if (hitApplication.isNull()) {
        auto refused = admit(*world_, systemWide, "elementAtPosition", "");
        return {refused && *refused != AXError::invalidElement ? *refused : AXError::noValue, {}};
    }
    // The answer costs the time of the application that gives it, bounded by the system-wide
    // element's own timeout.
    Accessibility::setMessagingTimeout(hitApplication, systemWide.messagingTimeout());
    if (auto refused = admit(*world_, hitApplication, "elementAtPosition", "")) {
        return {*refused, {}};
    }
    std::lock_guard lock(world_->mutex);
    if (auto code =
            world_->consumeInjectionLocked(hitApplication.token(), SimulatedCall::hitTest, "")) {
        return {axErrorFromCode(*code), {}};
    }
    if (!windowNode || !world_->nodeLocked(windowNode)) {
        return {AXError::noValue, {}};
    }
    return {AXError::success, world_->elementLocked(deepestElementAt(*world_, windowNode, point))};
}

AXElementResult SimulatedAccessibility::elementAtPosition(const AXElement& application, float x,
                                                          float y) {
    if (application.token() == systemWideToken && application.processIdentifier() == 0) {
        return systemWideElementAtPosition(application, DesktopPoint{x, y});
    }
    if (auto refused = admit(*world_, application, "elementAtPosition", "")) {
        return {*refused, {}};
    }
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(application.token());
    if (!node) {
        return {AXError::invalidElement, {}};
    }
    if (node->kind != SimulatedWorld::NodeKind::application) {
        return {AXError::illegalArgument, {}};
    }
    if (auto code =
            world_->consumeInjectionLocked(application.token(), SimulatedCall::hitTest, "")) {
        return {axErrorFromCode(*code), {}};
    }
    DesktopPoint point{x, y};
    for (auto number : world_->windowOrder) {
        const auto& window = world_->windows.at(number);
        if (window.processIdentifier != node->processIdentifier ||
            !world_->isOnScreenLocked(window) || !window.bounds.contains(point)) {
            continue;
        }
        if (!window.node) {
            return {AXError::noValue, {}};
        }
        return {AXError::success,
                world_->elementLocked(deepestElementAt(*world_, window.node, point))};
    }
    // Elements beside the windows, such as the Dock's tiles, answer where no window lies.
    if (auto hit = deepestElementAt(*world_, node->token, point); hit != node->token) {
        return {AXError::success, world_->elementLocked(hit)};
    }
    return {AXError::noValue, {}};
}

AXWindowNumberResult SimulatedAccessibility::windowNumber(const AXElement& element) {
    if (auto refused = admit(*world_, element, "windowNumber", "")) {
        return {*refused, 0};
    }
    std::lock_guard lock(world_->mutex);
    if (!world_->nodeLocked(element.token())) {
        return {AXError::invalidElement, 0};
    }
    if (auto it = world_->windowNumberAnswers.find(element.token());
        it != world_->windowNumberAnswers.end()) {
        return it->second;
    }
    if (auto number = world_->enclosingWindowLocked(element.token())) {
        return {AXError::success, *number};
    }
    return {AXError::failure, 0};
}

AXEventSubscription SimulatedAccessibility::subscribeToEvents(int processIdentifier,
                                                              AXEventKinds kinds) {
    std::lock_guard lock(interest_->mutex);
    auto key = interest_->next++;
    interest_->held.emplace(key, std::pair(processIdentifier, kinds));
    return AXEventSubscription([weak = std::weak_ptr<EventInterest>(interest_), key] {
        if (auto interest = weak.lock()) {
            std::lock_guard lock(interest->mutex);
            interest->held.erase(key);
        }
    });
}

std::vector<std::pair<int, AXEventKinds>> SimulatedAccessibility::heldEventSubscriptions() const {
    std::lock_guard lock(interest_->mutex);
    std::vector<std::pair<int, AXEventKinds>> held;
    for (const auto& [key, subscription] : interest_->held) {
        held.push_back(subscription);
    }
    return held;
}

AXObserverCreation SimulatedAccessibility::createObserver(int processIdentifier,
                                                          AXObserverCallback callback) {
    std::lock_guard lock(world_->mutex);
    world_->recordCallLocked(
        {"createObserver", "", processIdentifier, MainQueue::isMainThread(), std::nullopt});
    if (!world_->trusted) {
        return {AXError::apiDisabled, nullptr};
    }
    if (!callback) {
        return {AXError::illegalArgument, nullptr};
    }
    auto* application = world_->applicationLocked(processIdentifier);
    if (!application) {
        return {AXError::failure, nullptr};
    }
    if (application->observerCreationError) {
        return {*application->observerCreationError, nullptr};
    }
    auto observer = std::make_shared<SimulatedObserver>(world_, processIdentifier, callback);
    world_->observers.push_back(observer);
    return {AXError::success, observer};
}

} // namespace tarvello::platform

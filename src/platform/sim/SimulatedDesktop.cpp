#include "platform/sim/SimulatedDesktop.h"

#include "platform/core/UserDefaults.h"
#include "platform/sim/SimulatedObserver.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <type_traits>

namespace tarvello::platform {

namespace {

std::invalid_argument noWindow(std::uint32_t number) {
    return std::invalid_argument("no window " + std::to_string(number));
}

std::invalid_argument noProcess(int processIdentifier) {
    return std::invalid_argument("no process " + std::to_string(processIdentifier));
}

// Under the world's lock; throws when the process does not run.
SimulatedWorld::Application& runningApplicationLocked(SimulatedWorld& world,
                                                      int processIdentifier) {
    auto* application = world.applicationLocked(processIdentifier);
    if (!application) {
        throw noProcess(processIdentifier);
    }
    return *application;
}

// Sets one scripted answer of a running application.
template <class Value>
void setApplicationValue(SimulatedWorld& world, int processIdentifier,
                         Value SimulatedWorld::Application::*field, Value value) {
    std::lock_guard lock(world.mutex);
    runningApplicationLocked(world, processIdentifier).*field = std::move(value);
}

// The frontmost application receives the keys.
SimulatedEventSource::KeyTarget frontmostKeyTarget(const std::shared_ptr<SimulatedWorld>& world) {
    if (!world) {
        return {};
    }
    std::lock_guard lock(world->mutex);
    for (auto pid : world->launchOrder) {
        const auto& application = world->applications.at(pid);
        if (application.running->isActive()) {
            return {pid, packedSerialNumber(application.serialNumber)};
        }
    }
    return {};
}

} // namespace

SimulatedDesktop::SimulatedDesktop()
    : world_(std::make_shared<SimulatedWorld>()), accessibility_(world_), windowServer_(world_),
      workspace_(world_), dock_(world_),
      events_([world = std::weak_ptr(world_)] { return frontmostKeyTarget(world.lock()); }),
      windowCapture_(std::make_shared<SimulatedWindowCapture>(world_)) {
    world_->workspaceObject = static_cast<Workspace*>(&workspace_);
}

// Applies a change under the lock, then posts what it left to post.
template <class F>
auto SimulatedDesktop::change(F&& body) {
    SimulatedEffects effects;
    if constexpr (std::is_void_v<std::invoke_result_t<F, SimulatedEffects&>>) {
        {
            std::lock_guard lock(world_->mutex);
            body(effects);
        }
        world_->flush(std::move(effects));
    } else {
        std::optional<std::invoke_result_t<F, SimulatedEffects&>> result;
        {
            std::lock_guard lock(world_->mutex);
            result.emplace(body(effects));
        }
        world_->flush(std::move(effects));
        return std::move(*result);
    }
}

namespace {

// Runs one step of loading a scenario; a refusal names the place in the file.
template <class F>
void atPlace(const std::string& place, F&& step) {
    try {
        step();
    } catch (const SimulatedSetupError& refusal) {
        throw std::invalid_argument(place + "." + refusal.place() + ": " + refusal.problem());
    } catch (const std::invalid_argument& refusal) {
        throw std::invalid_argument(place + ": " + refusal.what());
    }
}

std::string placeOf(const char* list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

} // namespace

std::shared_ptr<SimulatedDesktop> SimulatedDesktop::fromScenario(const Scenario& scenario,
                                                                 std::string* error) {
    auto desktop = make();
    return desktop->loadScenario(scenario, error) ? desktop : nullptr;
}

bool SimulatedDesktop::loadScenario(const Scenario& scenario, std::string* error) {
    auto* desktop = this;
    try {
        desktop->setAccessibilityTrusted(scenario.accessibilityTrusted);
        desktop->setDefaultMessagingTimeout(scenario.messagingTimeout);
        for (std::size_t index = 0; index < scenario.displays.size(); ++index) {
            atPlace(placeOf("displays", index),
                    [&] { desktop->addDisplay(scenario.displays[index]); });
        }
        desktop->reserveIdentifiers(scenario);
        std::vector<std::uint32_t> order;
        for (std::size_t index = 0; index < scenario.applications.size(); ++index) {
            atPlace(placeOf("applications", index), [&] {
                auto pid = desktop->launchApplication(scenario.applications[index]);
                std::lock_guard lock(desktop->world_->mutex);
                auto windows = desktop->world_->applicationWindowsLocked(pid);
                order.insert(order.end(), windows.begin(), windows.end());
            });
        }
        desktop->reserveIdentifiers(Scenario{});
        desktop->setWindowOrder(order);
        atPlace("windowOrder", [&] { desktop->setWindowOrder(scenario.windowOrder); });
        desktop->setDockSettings(scenario.dock);
        desktop->timeline_ = scenario.timeline;
        for (const auto& [domain, values] : scenario.preferences) {
            for (const auto& [key, value] : values) {
                desktop->setPreferenceValue(domain, key, value);
            }
        }
        if (scenario.inputSources) {
            atPlace("inputSources", [&] { desktop->inputSources_.apply(*scenario.inputSources); });
        }
    } catch (const std::invalid_argument& problem) {
        if (error) {
            *error = problem.what();
        }
        return false;
    }
    return true;
}

// The numbers a scenario gives are kept free for it, so a window or process described without
// one never takes the number of one described later.
void SimulatedDesktop::reserveIdentifiers(const Scenario& scenario) {
    std::lock_guard lock(world_->mutex);
    world_->reservedProcessIdentifiers.clear();
    world_->reservedWindowNumbers.clear();
    for (const auto& application : scenario.applications) {
        if (application.processIdentifier > 0) {
            world_->reservedProcessIdentifiers.insert(application.processIdentifier);
        }
        for (const auto& window : application.windows) {
            if (window.number) {
                world_->reservedWindowNumbers.insert(window.number);
            }
        }
    }
}

std::shared_ptr<SimulatedDesktop> SimulatedDesktop::fromScenarioFile(const std::string& path,
                                                                     std::string* error) {
    std::string problem;
    auto scenario = Scenario::parseFile(path, problem);
    auto desktop = scenario ? fromScenario(*scenario, &problem) : nullptr;
    if (scenario && !desktop) {
        problem = path + ": " + problem;
    }
    if (!desktop && error) {
        *error = problem;
    }
    return desktop;
}

std::uint64_t SimulatedDesktop::tokenOf(const AXElement& element) const {
    if (element.isNull()) {
        throw std::invalid_argument("null element");
    }
    return element.token();
}

void SimulatedDesktop::setAccessibilityServiceMissing(bool missing) {
    std::lock_guard lock(world_->mutex);
    world_->accessibilityServiceMissing = missing;
    if (missing) {
        world_->trusted = false;
        world_->trustAnswered = true;
    }
}

void SimulatedDesktop::setAccessibilityTrusted(bool trusted) {
    std::lock_guard lock(world_->mutex);
    world_->trusted = trusted;
    world_->trustAnswered = true;
}

void SimulatedDesktop::withholdAccessibilityTrust() {
    std::lock_guard lock(world_->mutex);
    world_->trustAnswered = false;
}

int SimulatedDesktop::trustPromptCount() const {
    std::lock_guard lock(world_->mutex);
    return world_->trustPrompts;
}

void SimulatedDesktop::setDefaultMessagingTimeout(double seconds) {
    std::lock_guard lock(world_->mutex);
    world_->defaultMessagingTimeout = seconds;
}

void SimulatedDesktop::addDisplay(const DisplaySetup& setup) {
    change([&](SimulatedEffects& effects) { world_->addDisplayLocked(setup, effects); });
}

void SimulatedDesktop::removeDisplay(std::uint32_t id) {
    change([&](SimulatedEffects& effects) { world_->removeDisplayLocked(id, effects); });
}

void SimulatedDesktop::moveDisplay(std::uint32_t id, const DesktopRect& bounds,
                                   std::optional<DesktopRect> visibleBounds) {
    change([&](SimulatedEffects& effects) {
        auto* display = world_->displayLocked(id);
        if (!display) {
            throw std::invalid_argument("no display " + std::to_string(id));
        }
        display->setup.bounds = bounds;
        display->setup.visibleBounds = visibleBounds;
        effects.screenParametersChanged = true;
    });
}

void SimulatedDesktop::setPrimaryDisplay(std::uint32_t id) {
    change([&](SimulatedEffects& effects) {
        auto& displays = world_->displays;
        auto it = std::find_if(displays.begin(), displays.end(),
                               [&](const auto& display) { return display.setup.id == id; });
        if (it == displays.end()) {
            throw std::invalid_argument("no display " + std::to_string(id));
        }
        if (it != displays.begin()) {
            std::rotate(displays.begin(), it, it + 1);
            effects.screenParametersChanged = true;
        }
    });
}

void SimulatedDesktop::switchSpace(std::uint32_t displayID, std::uint64_t space) {
    change(
        [&](SimulatedEffects& effects) { world_->switchSpaceLocked(displayID, space, effects); });
}

std::uint64_t SimulatedDesktop::currentSpace(std::uint32_t displayID) const {
    std::lock_guard lock(world_->mutex);
    auto* display = world_->displayLocked(displayID);
    if (!display) {
        throw std::invalid_argument("no display " + std::to_string(displayID));
    }
    return display->currentSpace;
}

int SimulatedDesktop::launchApplication(const ApplicationSetup& setup) {
    return change([&](SimulatedEffects& effects) { return world_->launchLocked(setup, effects); });
}

void SimulatedDesktop::quitApplication(int processIdentifier) {
    change([&](SimulatedEffects& effects) { world_->terminateLocked(processIdentifier, effects); });
}

void SimulatedDesktop::activateApplication(int processIdentifier) {
    change([&](SimulatedEffects& effects) { world_->activateLocked(processIdentifier, effects); });
}

void SimulatedDesktop::setApplicationHidden(int processIdentifier, bool hidden) {
    change([&](SimulatedEffects& effects) {
        world_->setHiddenLocked(processIdentifier, hidden, effects);
    });
}

void SimulatedDesktop::setUnresponsive(int processIdentifier, bool unresponsive) {
    setApplicationValue(*world_, processIdentifier, &SimulatedWorld::Application::unresponsive,
                        unresponsive);
}

void SimulatedDesktop::setAccessibilityLatency(int processIdentifier, double seconds) {
    setApplicationValue(*world_, processIdentifier, &SimulatedWorld::Application::latency, seconds);
}

void SimulatedDesktop::setElementAccessibilityLatency(const AXElement& element,
                                                      std::optional<double> seconds) {
    auto token = tokenOf(element);
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(token);
    if (!node) {
        throw std::invalid_argument("no such element");
    }
    node->latency = seconds;
}

void SimulatedDesktop::failObserverCreation(int processIdentifier, std::optional<AXError> code) {
    setApplicationValue(*world_, processIdentifier,
                        &SimulatedWorld::Application::observerCreationError, code);
}

std::uint32_t SimulatedDesktop::openWindow(int processIdentifier, const WindowSetup& setup) {
    return change([&](SimulatedEffects& effects) {
        return world_->openWindowLocked(processIdentifier, setup, effects);
    });
}

void SimulatedDesktop::closeWindow(std::uint32_t number) {
    change([&](SimulatedEffects& effects) { world_->closeWindowLocked(number, effects); });
}

void SimulatedDesktop::moveWindow(std::uint32_t number, const DesktopRect& bounds) {
    change([&](SimulatedEffects& effects) { world_->moveWindowLocked(number, bounds, effects); });
}

void SimulatedDesktop::retitleWindow(std::uint32_t number, std::optional<std::string> title) {
    change([&](SimulatedEffects& effects) {
        world_->retitleWindowLocked(number, std::move(title), effects);
    });
}

void SimulatedDesktop::setWindowMinimized(std::uint32_t number, bool minimized) {
    change(
        [&](SimulatedEffects& effects) { world_->setMinimizedLocked(number, minimized, effects); });
}

void SimulatedDesktop::focusWindow(std::uint32_t number) {
    change([&](SimulatedEffects& effects) { world_->focusWindowLocked(number, effects); });
}

void SimulatedDesktop::setWindowSpaces(std::uint32_t number, std::vector<std::uint64_t> spaces) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw noWindow(number);
    }
    world_->checkSpacesLocked(spaces, "spaces");
    window->spaces = std::move(spaces);
    window->onAllSpaces = false;
}

void SimulatedDesktop::setWindowOrder(const std::vector<std::uint32_t>& frontToBack) {
    std::lock_guard lock(world_->mutex);
    std::set<std::uint32_t> seen;
    for (auto number : frontToBack) {
        if (!world_->windowLocked(number)) {
            throw noWindow(number);
        }
        // Listed twice, the window server would list the window twice.
        if (!seen.insert(number).second) {
            throw std::invalid_argument("window " + std::to_string(number) + " is listed twice");
        }
    }
    auto rest = world_->windowOrder;
    std::erase_if(rest, [&](std::uint32_t number) { return seen.contains(number); });
    world_->windowOrder = frontToBack;
    world_->windowOrder.insert(world_->windowOrder.end(), rest.begin(), rest.end());
}

AXElement SimulatedDesktop::applicationElement(int processIdentifier) const {
    std::lock_guard lock(world_->mutex);
    auto& application = runningApplicationLocked(*world_, processIdentifier);
    return world_->elementLocked(application.node);
}

AXElement SimulatedDesktop::windowElement(std::uint32_t number) const {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw noWindow(number);
    }
    return window->node ? world_->elementLocked(window->node) : AXElement();
}

AXElement SimulatedDesktop::elementWithIdentifier(const std::string& identifier) const {
    std::lock_guard lock(world_->mutex);
    for (const auto& [token, node] : world_->nodes) {
        if (node.identifier == identifier) {
            return world_->elementLocked(token);
        }
    }
    throw std::invalid_argument("no element with identifier " + identifier);
}

void SimulatedDesktop::scriptMenuBarReads(int processIdentifier,
                                          std::vector<std::vector<ElementSetup>> menuBars) {
    std::lock_guard lock(world_->mutex);
    auto& application = runningApplicationLocked(*world_, processIdentifier);
    application.scriptedMenuBars.assign(std::make_move_iterator(menuBars.begin()),
                                        std::make_move_iterator(menuBars.end()));
}

std::vector<std::string> SimulatedDesktop::menuItemPresses(int processIdentifier) const {
    std::lock_guard lock(world_->mutex);
    return runningApplicationLocked(*world_, processIdentifier).menuItemPresses;
}

void SimulatedDesktop::setAttribute(const AXElement& element, const std::string& attribute,
                                    AXValue value) {
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(tokenOf(element));
    if (!node) {
        throw std::invalid_argument("the element is gone");
    }
    node->attributes[attribute] = std::move(value);
}

void SimulatedDesktop::injectAttributeError(const AXElement& element, const std::string& attribute,
                                            AXError code, std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    world_->injections[{tokenOf(element), SimulatedCall::read, attribute}] = {axErrorCode(code),
                                                                              times};
}

void SimulatedDesktop::injectWriteError(const AXElement& element, const std::string& attribute,
                                        AXError code, std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    world_->injections[{tokenOf(element), SimulatedCall::write, attribute}] = {axErrorCode(code),
                                                                               times};
}

void SimulatedDesktop::injectActionError(const AXElement& element, const std::string& action,
                                         AXError code, std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    world_->injections[{tokenOf(element), SimulatedCall::action, action}] = {axErrorCode(code),
                                                                             times};
}

void SimulatedDesktop::injectHitTestError(int processIdentifier, AXError code,
                                          std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    auto& application = runningApplicationLocked(*world_, processIdentifier);
    world_->injections[{application.node, SimulatedCall::hitTest, ""}] = {axErrorCode(code), times};
}

void SimulatedDesktop::setAttributeSettable(const AXElement& element, const std::string& attribute,
                                            bool settable) {
    std::lock_guard lock(world_->mutex);
    world_->settableAttributes[{tokenOf(element), attribute}] = settable;
}

void SimulatedDesktop::injectSettableError(const AXElement& element, const std::string& attribute,
                                           AXError code, std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    world_->injections[{tokenOf(element), SimulatedCall::settable, attribute}] = {axErrorCode(code),
                                                                                  times};
}

void SimulatedDesktop::setMultipleAttributeCountMismatch(const AXElement& element, int extraSlots) {
    std::lock_guard lock(world_->mutex);
    world_->multipleReadCountAdjustments[tokenOf(element)] = extraSlots;
}

void SimulatedDesktop::setFocusedElement(int processIdentifier, const AXElement& element) {
    change([&](SimulatedEffects& effects) {
        auto& application = runningApplicationLocked(*world_, processIdentifier);
        application.focusedElement = element.isNull() ? 0 : tokenOf(element);
        world_->notifyLocked(application.focusedElement ? application.focusedElement
                                                        : application.node,
                             AXNotification::focusedUIElementChanged, effects);
    });
}

void SimulatedDesktop::setActivationDelay(int processIdentifier, std::optional<double> delay) {
    setApplicationValue(*world_, processIdentifier, &SimulatedWorld::Application::activationDelay,
                        delay);
}

void SimulatedDesktop::setRefusesActivation(int processIdentifier, bool refuses) {
    setApplicationValue(*world_, processIdentifier, &SimulatedWorld::Application::refusesActivation,
                        refuses);
}

void SimulatedDesktop::setRefusesTermination(int processIdentifier, bool refuses) {
    setApplicationValue(*world_, processIdentifier,
                        &SimulatedWorld::Application::refusesTermination, refuses);
}

std::optional<DesktopRect> SimulatedDesktop::windowBounds(std::uint32_t number) const {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    return window ? std::optional(window->bounds) : std::nullopt;
}

std::optional<bool> SimulatedDesktop::enhancedUserInterface(int processIdentifier) const {
    std::lock_guard lock(world_->mutex);
    auto& application = runningApplicationLocked(*world_, processIdentifier);
    return application.assistiveSwitches.enhancedUserInterface;
}

void SimulatedDesktop::scriptEnhancedUserInterfaceWrites(int processIdentifier, bool value,
                                                         std::vector<AXError> answers,
                                                         std::optional<AXError> afterwards) {
    std::lock_guard lock(world_->mutex);
    auto& application = runningApplicationLocked(*world_, processIdentifier);
    application.enhancedUserInterfaceAnswers[value] = {answers.begin(), answers.end()};
    application.enhancedUserInterfaceLastingAnswers[value] = afterwards;
}

std::vector<ApplicationActivationCall> SimulatedDesktop::applicationActivationCalls() const {
    std::lock_guard lock(world_->mutex);
    return world_->applicationActivationCalls;
}

void SimulatedDesktop::setWindowNumberAnswer(const AXElement& element, AXError error,
                                             std::uint32_t number) {
    std::lock_guard lock(world_->mutex);
    world_->windowNumberAnswers[tokenOf(element)] = {error, number};
}

void SimulatedDesktop::refuseNotification(int processIdentifier, const std::string& notification,
                                          AXError code, std::optional<AXElement> element) {
    std::lock_guard lock(world_->mutex);
    std::optional<std::uint64_t> token;
    if (element) {
        token = tokenOf(*element);
    }
    world_->refusals.push_back({processIdentifier, notification, token, code});
}

void SimulatedDesktop::clearNotificationRefusals(int processIdentifier) {
    std::lock_guard lock(world_->mutex);
    std::erase_if(world_->refusals, [&](const auto& refusal) {
        return refusal.processIdentifier == processIdentifier;
    });
}

void SimulatedDesktop::postAccessibilityNotification(const AXElement& element,
                                                     const std::string& notification) {
    auto token = tokenOf(element);
    change([&](SimulatedEffects& effects) { world_->notifyLocked(token, notification, effects); });
}

std::vector<std::pair<AXElement, std::string>>
SimulatedDesktop::registeredNotifications(int processIdentifier) const {
    std::lock_guard lock(world_->mutex);
    std::vector<std::pair<AXElement, std::string>> result;
    for (const auto& weak : world_->observers) {
        auto observer = weak.lock();
        if (!observer || observer->processIdentifier() != processIdentifier) {
            continue;
        }
        for (const auto& registration : observer->registrationsLocked()) {
            result.emplace_back(AXElement(processIdentifier, registration.element),
                                registration.notification);
        }
    }
    return result;
}

void SimulatedDesktop::setSpacesAnswer(std::uint32_t number, std::optional<PropertyArray> answer) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw noWindow(number);
    }
    window->spacesAnswer = std::move(answer);
}

void SimulatedDesktop::injectWindowListEntry(WindowListEntry entry) {
    std::lock_guard lock(world_->mutex);
    world_->injectedWindowListEntries.push_back(std::move(entry));
}

void SimulatedDesktop::setWindowListFails(bool fails) {
    std::lock_guard lock(world_->mutex);
    world_->windowListFails = fails;
}

void SimulatedDesktop::setSpacesReadFails(bool fails) {
    std::lock_guard lock(world_->mutex);
    world_->spacesReadFails = fails;
}

void SimulatedDesktop::setWindowOwnerError(std::uint32_t number,
                                           std::optional<WindowServerError> error) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw noWindow(number);
    }
    window->ownerError = error;
}

void SimulatedDesktop::failFrontProcessCalls(WindowServerError code, std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    world_->injections[{0, SimulatedCall::frontProcess, ""}] = {code, times};
}

void SimulatedDesktop::failEventRecordPosts(WindowServerError code, std::optional<int> times) {
    std::lock_guard lock(world_->mutex);
    world_->injections[{0, SimulatedCall::eventRecord, ""}] = {code, times};
}

std::vector<FrontProcessCall> SimulatedDesktop::frontProcessCalls() const {
    std::lock_guard lock(world_->mutex);
    return world_->frontProcessCalls;
}

std::vector<EventRecordPost> SimulatedDesktop::eventRecordPosts() const {
    std::lock_guard lock(world_->mutex);
    return world_->eventRecordPosts;
}

void SimulatedDesktop::setDockSettings(const DockSettings& settings) {
    std::lock_guard lock(world_->mutex);
    world_->dock = settings;
}

DockSettings SimulatedDesktop::dockSettings() const {
    std::lock_guard lock(world_->mutex);
    return world_->dock;
}

std::vector<std::string> SimulatedDesktop::dockNotifications() const {
    std::lock_guard lock(world_->mutex);
    return world_->dockNotifications;
}

std::vector<SentSignal> SimulatedDesktop::sentSignals() const {
    std::lock_guard lock(world_->mutex);
    return world_->sentSignals;
}

void SimulatedDesktop::setPreferenceValue(const std::string& domain, const std::string& key,
                                          PropertyValue value) {
    std::lock_guard lock(world_->mutex);
    world_->preferences[domain][key] = std::move(value);
}

void SimulatedDesktop::setSystemPreferenceValue(const std::string& domain, const std::string& key,
                                                const std::optional<PropertyValue>& value) {
    std::lock_guard lock(world_->mutex);
    if (value) {
        world_->preferences[domain][key] = *value;
    } else if (auto it = world_->preferences.find(domain); it != world_->preferences.end()) {
        it->second.erase(key);
    }
}

void SimulatedDesktop::setPreference(const std::string& domain, const std::string& key,
                                     const std::optional<PropertyValue>& value) {
    setSystemPreferenceValue(domain, key, value);
    if (domain == "com.apple.dock") {
        postDistributedNotification("com.apple.dock.prefchanged");
    }
}

std::shared_ptr<UserDefaults> SimulatedDesktop::systemPreferenceDomain(const std::string& name) {
    PropertyDictionary values;
    {
        std::lock_guard lock(world_->mutex);
        if (auto it = world_->preferences.find(name); it != world_->preferences.end()) {
            values = it->second;
        }
    }
    return UserDefaults::makeReadOnly(std::move(values));
}

std::vector<AXCallRecord> SimulatedDesktop::accessibilityCalls() const {
    std::lock_guard lock(world_->mutex);
    return {world_->calls.begin(), world_->calls.end()};
}

std::size_t SimulatedDesktop::accessibilityCallCount(bool onMainThread) const {
    std::lock_guard lock(world_->mutex);
    return onMainThread ? world_->callsOnMainThread : world_->callsOffMainThread;
}

void SimulatedDesktop::clearAccessibilityCalls() {
    std::lock_guard lock(world_->mutex);
    world_->calls.clear();
    world_->callsOnMainThread = 0;
    world_->callsOffMainThread = 0;
    world_->callsByThread.clear();
}

std::size_t SimulatedDesktop::callCountOnThread(std::thread::id thread) const {
    std::lock_guard lock(world_->mutex);
    auto it = world_->callsByThread.find(thread);
    return it == world_->callsByThread.end() ? 0 : it->second;
}

} // namespace tarvello::platform

#include "platform/sim/SimulatedEventTaps.h"

#include "platform/core/Scheduler.h"
#include "platform/desktop/EventTypes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace tarvello::platform {

void EventDelivery::settle(EventFate::Kind kind, const InputEvent& event) {
    {
        std::lock_guard lock(mutex_);
        fate_ = {kind, event};
    }
    settled_.notify_all();
}

EventFate EventDelivery::fate() const {
    std::lock_guard lock(mutex_);
    return fate_;
}

bool EventDelivery::waitForFate(double seconds) const {
    std::unique_lock lock(mutex_);
    return settled_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return fate_.kind != EventFate::Kind::pending; });
}

class SimulatedEventSource::Tap final : public EventTapPort {
public:
    Tap(SimulatedEventSource& source, EventTapLocation location, std::uint64_t mask,
        EventTapCallback callback, std::uint64_t userInfo)
        : source_(source), location_(location), mask_(mask), callback_(std::move(callback)),
          userInfo_(userInfo) {}

    void enable(bool enabled) override {
        {
            std::lock_guard lock(source_.mutex_);
            source_.enableCalls_.push_back({location_, enabled});
        }
        {
            std::lock_guard lock(mutex_);
            enabled_ = enabled;
            wasEnabledByOwner_ = wasEnabledByOwner_ || enabled;
        }
        std::function<void()> firstRun;
        {
            std::lock_guard lock(source_.mutex_);
            source_.tapEnabled_.notify_all();
            if (enabled && !source_.hasTapRun_) {
                source_.hasTapRun_ = true;
                firstRun = std::exchange(source_.whenTapRuns_, nullptr);
            }
        }
        if (firstRun) {
            firstRun();
        }
    }
    bool isEnabled() const override {
        std::lock_guard lock(mutex_);
        return enabled_ && valid_;
    }
    void invalidate() override {
        std::lock_guard lock(mutex_);
        valid_ = false;
    }
    bool isValid() const override {
        std::lock_guard lock(mutex_);
        return valid_;
    }

    bool wasEnabledByOwner() const {
        std::lock_guard lock(mutex_);
        return wasEnabledByOwner_ && enabled_ && valid_;
    }
    void disable() {
        std::lock_guard lock(mutex_);
        enabled_ = false;
    }
    bool wants(std::uint32_t type) const { return type < 64 && (mask_ >> type & 1) != 0; }
    InputEvent* call(std::uint32_t type, InputEvent& event) const {
        return callback_(type, event, userInfo_);
    }
    EventTapLocation location() const { return location_; }

private:
    SimulatedEventSource& source_;
    const EventTapLocation location_;
    const std::uint64_t mask_;
    const EventTapCallback callback_;
    const std::uint64_t userInfo_;
    mutable std::mutex mutex_;
    bool enabled_ = true;
    bool valid_ = true;
    bool wasEnabledByOwner_ = false;
};

namespace {

std::size_t indexOf(EventTapLocation location) {
    return location == EventTapLocation::hid ? 0 : 1;
}

bool isKeyOrLeftButton(std::uint32_t type) {
    return type == EventType::keyDown || type == EventType::keyUp ||
           type == EventType::leftMouseDown || type == EventType::leftMouseUp ||
           type == EventType::leftMouseDragged;
}

} // namespace

SimulatedEventSource::SimulatedEventSource(std::function<KeyTarget()> keyTarget)
    : keyTarget_(std::move(keyTarget)) {}

std::shared_ptr<EventTapPort> SimulatedEventSource::createTap(EventTapLocation location,
                                                              std::uint64_t eventMask,
                                                              EventTapCallback callback,
                                                              std::uint64_t userInfo) {
    std::lock_guard lock(mutex_);
    if (failTap_[indexOf(location)]) {
        return nullptr;
    }
    auto tap = std::make_shared<Tap>(*this, location, eventMask, std::move(callback), userInfo);
    taps_.push_back(tap);
    return tap;
}

std::shared_ptr<EventTapRunLoopSource>
SimulatedEventSource::createRunLoopSource(const std::shared_ptr<EventTapPort>& tap) {
    auto simulated = std::dynamic_pointer_cast<Tap>(tap);
    std::lock_guard lock(mutex_);
    if (!simulated || failSource_[indexOf(simulated->location())]) {
        return nullptr;
    }
    auto source = std::make_shared<EventTapRunLoopSource>(tap);
    sources_.push_back(source);
    return source;
}

std::optional<SimulatedEventSource::ActiveTap>
SimulatedEventSource::activeTap(EventTapLocation location) const {
    std::lock_guard lock(mutex_);
    // Head insertion: the newest tap sees events first.
    for (auto source = sources_.rbegin(); source != sources_.rend(); ++source) {
        auto tap = std::static_pointer_cast<Tap>((*source)->tap());
        auto loop = (*source)->runLoop();
        if (tap && tap->location() == location && tap->isEnabled() && loop && !loop->isStopped()) {
            return ActiveTap{tap, loop};
        }
    }
    return std::nullopt;
}

std::shared_ptr<EventDelivery> SimulatedEventSource::deliver(const InputEvent& event,
                                                             std::optional<KeyTarget> target) {
    auto delivery = std::make_shared<EventDelivery>();
    auto first = activeTap(EventTapLocation::hid);
    if (!first) {
        first = activeTap(EventTapLocation::annotatedSession);
    }
    if (!first) {
        process(event, target, delivery);
        return delivery;
    }
    first->loop->perform([this, event, target, delivery] { process(event, target, delivery); });
    return delivery;
}

void SimulatedEventSource::process(InputEvent event, const std::optional<KeyTarget>& target,
                                   const std::shared_ptr<EventDelivery>& delivery) {
    if (auto hid = activeTap(EventTapLocation::hid); hid && hid->tap->wants(event.type)) {
        noteCallbackThread();
        auto* passed = hid->tap->call(event.type, event);
        if (!passed) {
            delivery->settle(EventFate::Kind::swallowedByHIDTap, event);
            return;
        }
        event = *passed;
    }
    if (isKeyOrLeftButton(event.type)) {
        auto aim = target ? *target : keyTarget_();
        event.targetProcessIdentifier = aim.processIdentifier;
        event.targetProcessSerialNumber = aim.processSerialNumber;
        if (auto annotated = activeTap(EventTapLocation::annotatedSession);
            annotated && annotated->tap->wants(event.type)) {
            noteCallbackThread();
            auto* passed = annotated->tap->call(event.type, event);
            if (!passed) {
                delivery->settle(EventFate::Kind::swallowedByAnnotatedTap, event);
                return;
            }
            event = *passed;
        }
    }
    delivery->settle(EventFate::Kind::application, event);
}

void SimulatedEventSource::whenTapRuns(std::function<void()> action) {
    {
        std::lock_guard lock(mutex_);
        if (!hasTapRun_) {
            whenTapRuns_ = std::move(action);
            return;
        }
    }
    action();
}

void SimulatedEventSource::whenKeysReserved(
    std::function<void(const std::vector<TapReservedKey>&)> action) {
    std::lock_guard lock(mutex_);
    whenKeysReserved_ = std::move(action);
}

std::vector<TapReservedKey>
SimulatedEventSource::reserveKeys(const std::vector<TapReservedKey>& keys) {
    std::function<void(const std::vector<TapReservedKey>&)> action;
    {
        std::lock_guard lock(mutex_);
        action = whenKeysReserved_;
    }
    if (action) {
        action(keys);
    }
    return {};
}

void SimulatedEventSource::noteCallbackThread() {
    std::lock_guard lock(mutex_);
    callbackThreads_.insert(std::this_thread::get_id());
}

std::set<std::thread::id> SimulatedEventSource::tapCallbackThreads() const {
    std::lock_guard lock(mutex_);
    return callbackThreads_;
}

std::shared_ptr<EventDelivery> SimulatedEventSource::injectTapDisable(EventTapLocation location,
                                                                      bool byTimeout) {
    auto delivery = std::make_shared<EventDelivery>();
    auto active = activeTap(location);
    if (!active) {
        delivery->settle(EventFate::Kind::application, {});
        return delivery;
    }
    active->tap->disable();
    auto tap = active->tap;
    active->loop->perform([this, tap, delivery, byTimeout] {
        noteCallbackThread();
        InputEvent notice;
        notice.type =
            byTimeout ? EventType::tapDisabledByTimeout : EventType::tapDisabledByUserInput;
        tap->call(notice.type, notice);
        delivery->settle(EventFate::Kind::application, notice);
    });
    return delivery;
}

bool SimulatedEventSource::postKeyboardEventToProcess(std::int32_t processIdentifier,
                                                      const InputEvent& event) {
    bool loopback;
    {
        std::lock_guard lock(mutex_);
        if (failEventSource_) {
            return false;
        }
        posted_.push_back({processIdentifier, event, Scheduler::current().clock().uptime()});
        loopback = loopback_;
    }
    if (loopback) {
        auto delivery = deliver(event);
        std::lock_guard lock(mutex_);
        lastLoopback_ = delivery;
    }
    return true;
}

std::optional<InputEvent> SimulatedEventSource::createMouseEvent(std::uint32_t type,
                                                                 DesktopPoint location,
                                                                 MouseButton button) {
    std::lock_guard lock(mutex_);
    if (failEventSource_) {
        return std::nullopt;
    }
    if (!mouseEventFailures_ || *mouseEventFailures_ > 0) {
        if (mouseEventFailures_) {
            --*mouseEventFailures_;
        }
        return std::nullopt;
    }
    InputEvent event;
    event.type = type;
    event.location = location;
    event.buttonNumber = button == MouseButton::left ? 0 : 1;
    return event;
}

void SimulatedEventSource::postEvent(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    posted_.push_back({0, event, Scheduler::current().clock().uptime()});
}

void SimulatedEventSource::failMouseEventCreation(std::optional<int> times) {
    std::lock_guard lock(mutex_);
    mouseEventFailures_ = times;
}

bool SimulatedEventSource::createEventSource() {
    std::lock_guard lock(mutex_);
    return !failEventSource_;
}

bool SimulatedEventSource::postScrollWheelEvent(const ScrollWheelEvent& event) {
    std::lock_guard lock(mutex_);
    if (failingScrollEvents_ > 0) {
        --failingScrollEvents_;
        return false;
    }
    scrollEvents_.push_back(event);
    return true;
}

void SimulatedEventSource::failScrollEventCreation(int count) {
    std::lock_guard lock(mutex_);
    failingScrollEvents_ = count;
}

std::vector<ScrollWheelEvent> SimulatedEventSource::postedScrollWheelEvents() const {
    std::lock_guard lock(mutex_);
    return scrollEvents_;
}

namespace {

template <class T>
void appendLittleEndian(std::string& text, T value) {
    std::uint64_t bits = 0;
    static_assert(sizeof(T) <= sizeof(bits));
    std::memcpy(&bits, &value, sizeof(T));
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t byte = 0; byte < sizeof(T); ++byte) {
        auto part = static_cast<unsigned>((bits >> (8 * byte)) & 0xFF);
        text += digits[part >> 4];
        text += digits[part & 0xF];
    }
}

} // namespace

std::string encodeScrollWheelEvent(const ScrollWheelEvent& event) {
    std::string text;
    appendLittleEndian(text, static_cast<std::uint8_t>(event.units));
    appendLittleEndian(text, event.wheelCount);
    appendLittleEndian(text, event.wheel1);
    appendLittleEndian(text, event.wheel2);
    appendLittleEndian(text, event.wheel3);
    appendLittleEndian(text, event.continuous);
    appendLittleEndian(text, event.scrollPhase);
    appendLittleEndian(text, event.momentumPhase);
    appendLittleEndian(text, event.location.x);
    appendLittleEndian(text, event.location.y);
    appendLittleEndian(text, event.pixelsPerLine);
    return text;
}

void SimulatedEventSource::failTapCreation(EventTapLocation location, bool fails) {
    std::lock_guard lock(mutex_);
    failTap_[indexOf(location)] = fails;
}

void SimulatedEventSource::failRunLoopSourceCreation(EventTapLocation location, bool fails) {
    std::lock_guard lock(mutex_);
    failSource_[indexOf(location)] = fails;
}

void SimulatedEventSource::failEventSourceCreation(bool fails) {
    std::lock_guard lock(mutex_);
    failEventSource_ = fails;
}

void SimulatedEventSource::setLoopback(bool loopback) {
    std::lock_guard lock(mutex_);
    loopback_ = loopback;
}

std::vector<SimulatedEventSource::EnableCall> SimulatedEventSource::enableCalls() const {
    std::lock_guard lock(mutex_);
    return enableCalls_;
}

std::vector<SimulatedEventSource::PostedEvent> SimulatedEventSource::postedEvents() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

std::shared_ptr<EventDelivery> SimulatedEventSource::lastLoopbackDelivery() const {
    std::lock_guard lock(mutex_);
    return lastLoopback_;
}

std::size_t SimulatedEventSource::liveTapCount(EventTapLocation location) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(taps_.begin(), taps_.end(), [&](const auto& tap) {
        return tap->location() == location && tap->isValid();
    }));
}

bool SimulatedEventSource::isTapEnabled(EventTapLocation location) const {
    std::lock_guard lock(mutex_);
    return isTapEnabledLocked(location);
}

bool SimulatedEventSource::isTapEnabledLocked(EventTapLocation location) const {
    for (auto tap = taps_.rbegin(); tap != taps_.rend(); ++tap) {
        if ((*tap)->location() == location && (*tap)->isValid()) {
            return (*tap)->isEnabled();
        }
    }
    return false;
}

bool SimulatedEventSource::waitUntilTapEnabled(EventTapLocation location, double seconds) const {
    std::unique_lock lock(mutex_);
    return tapEnabled_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (auto tap = taps_.rbegin(); tap != taps_.rend(); ++tap) {
            if ((*tap)->location() == location && (*tap)->isValid()) {
                return (*tap)->wasEnabledByOwner();
            }
        }
        return false;
    });
}

EventFate pumpUntilSettled(const EventDelivery& delivery, TestScheduler& scheduler,
                           double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        scheduler.runUntilIdle();
        if (delivery.waitForFate(0.001)) {
            scheduler.runUntilIdle();
            return delivery.fate();
        }
    }
    return delivery.fate();
}

EventFate deliverAndPump(SimulatedEventSource& source, TestScheduler& scheduler,
                         const InputEvent& event, double seconds) {
    return pumpUntilSettled(*source.deliver(event), scheduler, seconds);
}

} // namespace tarvello::platform

#pragma once

#include "platform/core/TestScheduler.h"
#include "platform/desktop/EventTaps.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvello::platform {

// What became of one delivered event.
struct EventFate {
    enum class Kind { pending, application, swallowedByHIDTap, swallowedByAnnotatedTap };
    Kind kind = Kind::pending;
    InputEvent event; // as it left the last tap that passed it

    bool reachedApplication() const { return kind == Kind::application; }
};

// Followed by the test while the tap thread works on the event.
class EventDelivery final {
public:
    void settle(EventFate::Kind kind, const InputEvent& event);
    EventFate fate() const;
    // Waits up to `seconds` of real time for the fate.
    bool waitForFate(double seconds) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    EventFate fate_;
};

// The input stream of the simulated desktop: taps, their run-loop sources, and the events the
// test sends. An event goes to the HID tap first and, when it passes and is a key or left-button
// event, to the annotated tap with the key target's process; disabled taps are skipped. Tap
// callbacks run on the thread whose run loop holds the tap's source.
class SimulatedEventSource final : public EventTaps, public EventPoster {
public:
    struct KeyTarget {
        std::int32_t processIdentifier = 0;
        std::int64_t processSerialNumber = 0;
    };
    struct EnableCall {
        EventTapLocation location;
        bool enabled;
    };
    struct PostedEvent {
        std::int32_t processIdentifier; // 0: posted at the HID tap
        InputEvent event;
        double uptime = 0; // when it was posted
    };

    explicit SimulatedEventSource(std::function<KeyTarget()> keyTarget);

    std::shared_ptr<EventTapPort> createTap(EventTapLocation location, std::uint64_t eventMask,
                                            EventTapCallback callback,
                                            std::uint64_t userInfo) override;
    std::shared_ptr<EventTapRunLoopSource>
    createRunLoopSource(const std::shared_ptr<EventTapPort>& tap) override;
    bool postKeyboardEventToProcess(std::int32_t processIdentifier,
                                    const InputEvent& event) override;
    std::optional<InputEvent> createMouseEvent(std::uint32_t type, DesktopPoint location,
                                               MouseButton button) override;
    void postEvent(const InputEvent& event) override;
    bool createEventSource() override;
    bool postScrollWheelEvent(const ScrollWheelEvent& event) override;
    // Nothing else holds keys here: every key is reserved.
    std::vector<TapReservedKey> reserveKeys(const std::vector<TapReservedKey>& keys) override;

    // Sends an event into the stream; its fate arrives when the taps are done with it. The
    // annotated tap sees it aimed at `target` when given (the process under the pointer of a
    // click), else at the key target.
    std::shared_ptr<EventDelivery> deliver(const InputEvent& event,
                                           std::optional<KeyTarget> target = std::nullopt);
    // The system disables a tap (for slowness or by the user's input) and tells its callback.
    std::shared_ptr<EventDelivery> injectTapDisable(EventTapLocation location, bool byTimeout);

    void failTapCreation(EventTapLocation location, bool fails);
    void failRunLoopSourceCreation(EventTapLocation location, bool fails);
    void failEventSourceCreation(bool fails);
    // The next `times` mouse events cannot be made (none: for ever; 0 ends the failure).
    void failMouseEventCreation(std::optional<int> times);
    // The next `count` scroll-wheel event creations fail.
    void failScrollEventCreation(int count);
    std::vector<ScrollWheelEvent> postedScrollWheelEvents() const;
    // Posted key events re-enter the taps.
    void setLoopback(bool loopback);

    std::vector<EnableCall> enableCalls() const;
    std::vector<PostedEvent> postedEvents() const;
    // The delivery of the latest posted event that looped back, if any.
    std::shared_ptr<EventDelivery> lastLoopbackDelivery() const;
    // Runs `action` once: on the thread that first enables one of the taps made here (its owner's
    // thread taking it up), or at once when that has happened already.
    void whenTapRuns(std::function<void()> action);
    // Runs `action` with every later reservation, on the thread that asks for it, before it is
    // answered.
    void whenKeysReserved(std::function<void(const std::vector<TapReservedKey>&)> action);
    // The threads that have run a tap callback.
    std::set<std::thread::id> tapCallbackThreads() const;
    // Valid taps created so far at that location (invalidated ones are not counted).
    std::size_t liveTapCount(EventTapLocation location) const;
    bool isTapEnabled(EventTapLocation location) const;
    // Waits up to `seconds` of real time until the newest tap there has been enabled by its
    // owner (its thread has taken it up) and still is; false when it was not.
    bool waitUntilTapEnabled(EventTapLocation location, double seconds) const;

private:
    class Tap;
    struct ActiveTap {
        std::shared_ptr<Tap> tap;
        std::shared_ptr<RunLoop> loop;
    };
    std::optional<ActiveTap> activeTap(EventTapLocation location) const;
    bool isTapEnabledLocked(EventTapLocation location) const;
    void process(InputEvent event, const std::optional<KeyTarget>& target,
                 const std::shared_ptr<EventDelivery>& delivery);
    void noteCallbackThread();

    mutable std::mutex mutex_;
    mutable std::condition_variable tapEnabled_;
    std::function<KeyTarget()> keyTarget_;
    std::vector<std::shared_ptr<Tap>> taps_;
    std::vector<std::shared_ptr<EventTapRunLoopSource>> sources_;
    bool failTap_[2] = {false, false};
    bool failSource_[2] = {false, false};
    bool failEventSource_ = false;
    std::optional<int> mouseEventFailures_ = 0;
    int failingScrollEvents_ = 0;
    std::vector<ScrollWheelEvent> scrollEvents_;
    bool loopback_ = false;
    std::vector<EnableCall> enableCalls_;
    std::vector<PostedEvent> posted_;
    std::shared_ptr<EventDelivery> lastLoopback_;
    std::set<std::thread::id> callbackThreads_;
    bool hasTapRun_ = false;
    std::function<void()> whenTapRuns_;
    std::function<void(const std::vector<TapReservedKey>&)> whenKeysReserved_;
};

// One scroll-wheel event in a fixed byte layout, as hexadecimal text: units (1 byte), wheel count
// (4), the three deltas (4 each), fields 88, 99 and 123 (8 each), the location's x and y and the
// source's pixels per line (8 each, IEEE doubles); integers little-endian.
std::string encodeScrollWheelEvent(const ScrollWheelEvent& event);

// Delivers an event and runs the test scheduler's main queue until the event's fate is known
// (at most `seconds` of real time; the fate stays pending after that).
EventFate deliverAndPump(SimulatedEventSource& source, TestScheduler& scheduler,
                         const InputEvent& event, double seconds = 10);
// Runs the main queue until the delivery settles.
EventFate pumpUntilSettled(const EventDelivery& delivery, TestScheduler& scheduler,
                           double seconds = 10);

} // namespace tarvello::platform

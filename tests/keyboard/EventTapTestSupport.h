#pragma once

#include "KeyboardTestSupport.h"
#include "keyboard/KeyboardLayoutCache.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/sim/SimulatedEventTaps.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvello::testing {

// A running event tap on the simulated desktop with one frontmost application, pid 500.
class EventTapTest : public ::testing::Test {
protected:
    static constexpr int frontmost = 500;

    KeyboardWorld world;
    GlobalKeyEventMonitor& monitor = world.monitor;
    platform::SimulatedEventSource& events = world.sim->simulatedEvents();
    std::shared_ptr<KeyboardLayoutCache> cache = std::make_shared<KeyboardLayoutCache>();
    ScopedSlot<KeyboardLayoutCache> installedCache{cache};

    EventTapTest() {
        platform::ApplicationSetup editor;
        editor.processIdentifier = frontmost;
        editor.bundleIdentifier = "com.example.editor";
        editor.active = true;
        world.sim->launchApplication(editor);
    }
    ~EventTapTest() override { stopAndSettle(); }

    // Starts the monitor and waits (real time, bounded) until its thread runs the taps.
    void startTap() {
        monitor.start();
        ASSERT_TRUE(events.waitUntilTapEnabled(platform::EventTapLocation::hid, 10));
        // The thread's line follows the enabling.
        auto started = "[EventTap] started, generation " +
                       std::to_string(monitor.eventTapLifecycleGeneration());
        ASSERT_TRUE(eventually([&] { return world.env.log().contains(started); }, started));
        world.env.scheduler().runUntilIdle();
        world.log->take();
    }
    void stopAndSettle() {
        monitor.stop(0, true);
        pumpUntil([this] { return !monitor.hasEventTap(); });
    }
    template <class Predicate>
    bool pumpUntil(Predicate done) {
        for (int turn = 0; turn < 10000 && !done(); ++turn) {
            world.env.scheduler().runUntilIdle();
            // A real wait on the tap thread, bounded: a probe event settles after what came before.
            auto probe = platform::InputEvent{};
            probe.type = platform::EventType::mouseMoved;
            events.deliver(probe)->waitForFate(0.01);
        }
        world.env.scheduler().runUntilIdle();
        return done();
    }

    platform::EventFate send(const platform::InputEvent& event) {
        return platform::deliverAndPump(events, world.env.scheduler(), event);
    }
    static platform::InputEvent key(std::uint32_t type, std::uint16_t keyCode,
                                    std::uint64_t flags = 0, bool repeat = false,
                                    std::u16string_view text = {}) {
        platform::InputEvent event;
        event.type = type;
        event.keyCode = keyCode;
        event.flags = flags;
        event.autorepeat = repeat ? 1 : 0;
        event.keyboardType = 40;
        event.timestamp = 1000 + keyCode;
        event.unicodeString = platform::KeyText::fromUTF16(text);
        return event;
    }
    static platform::InputEvent keyDown(std::uint16_t keyCode, std::uint64_t flags = 0,
                                        std::u16string_view text = {}) {
        return key(platform::EventType::keyDown, keyCode, flags, false, text);
    }
    static platform::InputEvent keyRepeat(std::uint16_t keyCode, std::uint64_t flags = 0) {
        return key(platform::EventType::keyDown, keyCode, flags, true);
    }
    static platform::InputEvent keyUp(std::uint16_t keyCode, std::uint64_t flags = 0) {
        return key(platform::EventType::keyUp, keyCode, flags);
    }
    static platform::InputEvent mouse(std::uint32_t type, double x, double y,
                                      std::int64_t window = 0) {
        platform::InputEvent event;
        event.type = type;
        event.location = {x, y};
        event.windowUnderPointer = window;
        return event;
    }
    void enterScrollMode(std::uint64_t session = 0) {
        monitor.elementHintState().withLock(
            [](auto& fields) { fields.isScrollModeActiveFlag = true; });
        if (session) {
            monitor.scrollModeBarIndicatorHitRegions().setActiveSessionGeneration(session);
        }
    }
    std::vector<std::string> calls() {
        world.env.scheduler().runUntilIdle();
        return world.log->take();
    }
};

} // namespace tarvello::testing

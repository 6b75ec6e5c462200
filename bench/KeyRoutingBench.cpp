#include "AllocationCounter.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <string>

using tarvello::bench::allocations;

namespace {

using namespace std::chrono_literals;
using namespace tarvello;
namespace EventType = platform::EventType;

constexpr std::uint64_t generation = 1;

GlobalKeyEventMonitor& runningMonitor() {
    static auto monitor = [] {
        auto made = GlobalKeyEventMonitor::make();
        made->setEventHandlingForTesting(true, generation);
        made->updateFrontmostModifierShortcutState(500, false);
        return made;
    }();
    return *monitor;
}

platform::InputEvent key(std::uint32_t type, std::uint64_t timestamp) {
    platform::InputEvent event;
    event.type = type;
    event.keyCode = platform::KeyCode::a;
    event.keyboardType = 40;
    event.timestamp = timestamp;
    event.unicodeString = platform::KeyText::fromUTF16(u"a");
    event.targetProcessIdentifier = 500;
    return event;
}

// Both taps see each key event; the contextual tap only after the HID tap passed it.
void deliverToBothTaps(GlobalKeyEventMonitor& monitor, platform::InputEvent& event) {
    if (auto* passed = monitor.handleTapEvent(event.type, event, generation)) {
        benchmark::DoNotOptimize(monitor.handleContextualTapEvent(event.type, *passed, generation));
    }
}

void reportAllocations(benchmark::State& state, std::uint64_t before, std::uint64_t events) {
    state.counters["allocations_per_event"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(events);
}

// Settings a user changed, stored as texts longer than a short string holds: the tap must read
// its cached view of them, never the store.
platform::PropertyDictionary storedSettings() {
    using namespace std::string_literals;
    return {{std::string(TarvelloSettingsKeys::badgeTriggerModifierKey), "leftOrRightCommand"s},
            {std::string(TarvelloSettingsKeys::launcherTriggerModifierKey), "rightOption"s},
            {std::string(TarvelloSettingsKeys::hintModeEnabled), true}};
}

// Plain keys with the defaults (argument 0) and with the stored settings above (argument 1).
void BM_plainKeyDownAndUp(benchmark::State& state) {
    platform::ScopedServiceOverride<platform::UserDefaults> defaults(
        platform::UserDefaults::makeInMemory(state.range(0) ? storedSettings()
                                                            : platform::PropertyDictionary{}));
    auto& monitor = runningMonitor();
    std::uint64_t timestamp = 0;
    for (int warmUp = 0; warmUp < 200; ++warmUp) {
        auto down = key(EventType::keyDown, ++timestamp);
        deliverToBothTaps(monitor, down);
    }
    auto before = allocations.load();
    std::uint64_t events = 0;
    for (auto _ : state) {
        auto down = key(EventType::keyDown, ++timestamp);
        deliverToBothTaps(monitor, down);
        auto up = key(EventType::keyUp, timestamp);
        deliverToBothTaps(monitor, up);
        events += 2;
    }
    reportAllocations(state, before, events);
    state.SetItemsProcessed(static_cast<std::int64_t>(events));
}
BENCHMARK(BM_plainKeyDownAndUp)->ArgName("storedSettings")->Arg(0)->Arg(1);
// Two events per iteration: under 20 µs each, none allocating once warm.
const bench::Goal defaultsKeyGoal{"BM_plainKeyDownAndUp/storedSettings:0",
                                  bench::cpuTimeUnder(40us)};
const bench::Goal storedKeyGoal{"BM_plainKeyDownAndUp/storedSettings:1", bench::cpuTimeUnder(40us)};
const bench::Goal defaultsAllocationGoal{"BM_plainKeyDownAndUp/storedSettings:0",
                                         bench::counterAtMost("allocations_per_event", 0)};
const bench::Goal storedAllocationGoal{"BM_plainKeyDownAndUp/storedSettings:1",
                                       bench::counterAtMost("allocations_per_event", 0)};

void BM_mouseMoved(benchmark::State& state) {
    auto& monitor = runningMonitor();
    platform::InputEvent moved;
    moved.type = EventType::mouseMoved;
    moved.location = {400, 300};
    auto before = allocations.load();
    std::uint64_t events = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(monitor.handleTapEvent(moved.type, moved, generation));
        ++events;
    }
    reportAllocations(state, before, events);
    state.SetItemsProcessed(static_cast<std::int64_t>(events));
}
BENCHMARK(BM_mouseMoved);
const bench::Goal moveGoal{"BM_mouseMoved", bench::cpuTimeUnder(20us)};
const bench::Goal moveAllocationGoal{"BM_mouseMoved",
                                     bench::counterAtMost("allocations_per_event", 0)};

} // namespace

BENCHMARK_MAIN();

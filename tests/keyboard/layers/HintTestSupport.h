#pragma once

#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/HintApplicationRules.h"
#include "keyboard/layers/HintElement.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "support/TestEnvironment.h"
#include "workspace/core/WindowQuery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

// What the hint layers asked of their neighbours, in order.
struct HintServiceRecord {
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> shownLabels;
    std::vector<std::pair<int, std::set<std::size_t>>> visibleLabelUpdates;
    int beeps = 0;
    std::vector<ElementSearchItem> searchItems;
    std::function<void(bool)> searchCancel;
    std::function<void(const ElementSearchItem*)> searchSelectionChange;
};

KeyboardLayerServices makeRecordingHintServices(std::shared_ptr<HintServiceRecord> record);

// Identifiers of made-up applications that stand for each rule of the table.
inline constexpr const char* fixtureWebEngineBrowserPrefix = "org.example.webengine";
inline constexpr const char* fixtureEnhancedInterface = "org.example.enhanced";
inline constexpr const char* fixtureWebNeverOccluded = "org.example.charts";
inline constexpr const char* fixtureLimited = "org.example.limited";

// A 1920 x 1080 display, hint mode on, recording services, a fresh tap monitor, fixture
// application rules and a simulated pasteboard.
struct HintWorld {
    HintWorld();

    // Launches an application with one focused window holding `children`.
    int launch(std::vector<platform::ElementSetup> children,
               platform::DesktopRect frame = {100, 100, 1000, 700},
               std::optional<std::string> bundleIdentifier = std::string("org.example.app"),
               int processIdentifier = 0);
    // Runs `work` on the ax-query queue and the scheduler until everything settles.
    template <class F>
    auto onQueue(F work) -> decltype(work()) {
        std::optional<decltype(work())> result;
        makeAXQueryQueue().async([&] { result.emplace(work()); });
        env.scheduler().runUntilIdle();
        return std::move(*result);
    }
    std::size_t callCount(const std::string& operation, const std::string& name) const;
    std::vector<platform::SimulatedEventSource::PostedEvent> postedMouseEvents() const;

    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    std::shared_ptr<HintServiceRecord> record = std::make_shared<HintServiceRecord>();
    platform::ScopedServiceOverride<KeyboardLayerServices> services{
        std::make_shared<KeyboardLayerServices>(makeRecordingHintServices(record))};
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> monitor{GlobalKeyEventMonitor::make()};
    platform::ScopedServiceOverride<HintApplicationRules> rules;
    std::shared_ptr<platform::SimulatedPasteboard> pasteboard =
        platform::SimulatedPasteboard::makeGeneral();
    platform::ScopedServiceOverride<platform::Pasteboard> installedPasteboard{pasteboard};
};

platform::ElementSetup button(platform::DesktopRect frame, std::string title = "Button");

} // namespace tarvello::testing

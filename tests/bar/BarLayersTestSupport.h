#pragma once

#include "bar/BarPanel.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/OwnWindowTracker.h"

#include "BarViewTestSupport.h"

#include <memory>
#include <vector>

namespace tarvello::testing {

// Bars over a simulated desktop whose primary display is (0, 0, 1920, 1080), with instant
// animations, a key-event monitor of their own (its registry of indicator rectangles), numbered
// windows, and recorded detail toggles and badge-mode ends.
struct BarLayersTest : BarViewTest {
    BarLayersTest() {
        sim->addDisplay({.id = 1, .bounds = {0, 0, 1920, 1080}});
        services->toggleDetail = [this](BarPanel&, BarServices::DetailContent content) {
            toggles.push_back(content);
        };
        services->windowFocus.activateThroughWindowServer = [this](std::uint32_t id) {
            activated.push_back(id);
            return false;
        };
        services->endBadgeMode = [this] { ++badgeModeEnds; };
    }

    static platform::DisplayDescription display(platform::ScreenRect frame, std::uint32_t id) {
        platform::DisplayDescription made;
        made.displayID = id;
        made.frame = frame;
        made.visibleFrame = frame;
        return made;
    }
    std::shared_ptr<BarPanel> make(platform::ScreenRect frame = {0, 0, 1920, 1080},
                                   std::uint32_t id = 1) {
        return BarPanel::make(display(frame, id), TarvelloDisplayMode::regular, services);
    }
    static std::vector<TarvelloSpaceItem> spaces(std::size_t count, std::uint32_t firstWindow) {
        std::vector<TarvelloSpaceItem> made;
        for (std::size_t index = 0; index < count; ++index) {
            auto window = firstWindow + static_cast<std::uint32_t>(index);
            made.push_back({index + 1, symbolIcon("macwindow"), window, "Space", index == 0});
        }
        return made;
    }
    // The demo bar's windows: the Clock focused, Calculator, All Fonts.
    static std::vector<WindowsViewItem> demoItems() {
        return {item(900001, "Clock", true, symbolIcon("clock.fill")),
                item(900002, "Calculator", false, symbolIcon("plus.forwardslash.minus")),
                item(900003, "All Fonts", false, symbolIcon("textformat"))};
    }
    ScrollModeBarIndicatorHitRegionRegistry& registry() {
        return monitor->scrollModeBarIndicatorHitRegions();
    }

    platform::ScopedInstantAnimations animations;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<GlobalKeyEventMonitor> monitor = GlobalKeyEventMonitor::make();
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> installedMonitor{monitor};
    platform::OwnWindowTracker windowNumbers;
    std::shared_ptr<BarServices> services = std::make_shared<BarServices>();
    std::vector<BarServices::DetailContent> toggles;
    std::vector<std::uint32_t> activated;
    int badgeModeEnds = 0;
};

} // namespace tarvello::testing

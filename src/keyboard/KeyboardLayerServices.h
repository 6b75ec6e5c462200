#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvello {

// Everything the keyboard input calls outside its own unit. Each interface does nothing and
// answers no until its subsystem installs its real part; tests install recorders. The monitor
// calls the workspace, Launcher and scroll-mode parts on the main thread only; the focus
// tracker and the Dock registry may be called from any thread and hand themselves over.
struct KeyboardLayerServices {
    // The keyboard focus context tracker.
    class FocusTracker {
    public:
        virtual ~FocusTracker() = default;
        virtual void start() {}
        virtual void stop() {}
        virtual void reevaluateAutomaticEntry() {}
        virtual void armAutomaticEntry() {}
        virtual void disarmAutomaticEntry() {}
        virtual void automaticEntryAvailabilityDidChange(bool /*isUserDisabled*/) {}
        virtual void refreshFocusContext() {}
        virtual void refreshAfterCommitOrClick() {}
        virtual void refreshAfterEventTapReenable() {}
    };

    // The workspace's bar badges.
    class Workspace {
    public:
        virtual ~Workspace() = default;
        // True when the badges are shown.
        virtual bool showBadges() { return false; }
        virtual void hideBadges(bool /*reactivatingOrigin*/) {}
    };

    // The Launcher panel's badges.
    class LauncherPanel {
    public:
        virtual ~LauncherPanel() = default;
        virtual void hideBadges() {}
    };

    // The Dock launcher's click-interception registry.
    class DockRegistry {
    public:
        virtual ~DockRegistry() = default;
        virtual void updateFrontmostProcessIdentifier(std::optional<std::int32_t> /*process*/) {}
    };

    // The scroll mode controller.
    class ScrollMode {
    public:
        virtual ~ScrollMode() = default;
        virtual void deactivate() {}
    };

    class Beep {
    public:
        virtual ~Beep() = default;
        virtual void beep() {}
    };

    std::shared_ptr<FocusTracker> focusTracker = std::make_shared<FocusTracker>();
    std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>();
    std::shared_ptr<LauncherPanel> launcherPanel = std::make_shared<LauncherPanel>();
    std::shared_ptr<DockRegistry> dockRegistry = std::make_shared<DockRegistry>();
    std::shared_ptr<ScrollMode> scrollMode = std::make_shared<ScrollMode>();
    std::shared_ptr<Beep> beep = std::make_shared<Beep>();

    // The installed services; all inactive until the program installs its own.
    static KeyboardLayerServices& current() { return serviceSlot().get(); }
    static platform::ServiceSlot<KeyboardLayerServices>& serviceSlot();
};

} // namespace tarvello

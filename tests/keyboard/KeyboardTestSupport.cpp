#include "KeyboardTestSupport.h"

namespace tarvello::testing {

namespace {

using Log = std::shared_ptr<ServiceCallLog>;

struct FocusTracker final : KeyboardLayerServices::FocusTracker {
    explicit FocusTracker(Log log) : log(std::move(log)) {}
    void start() override { log->add("tracker.start"); }
    void stop() override { log->add("tracker.stop"); }
    void reevaluateAutomaticEntry() override { log->add("tracker.reevaluate"); }
    void armAutomaticEntry() override { log->add("tracker.arm"); }
    void disarmAutomaticEntry() override { log->add("tracker.disarm"); }
    void automaticEntryAvailabilityDidChange(bool isUserDisabled) override {
        log->add(std::string("tracker.availability ") + (isUserDisabled ? "off" : "on"));
    }
    void refreshFocusContext() override { log->add("tracker.refresh"); }
    void refreshAfterCommitOrClick() override { log->add("tracker.refreshAfterCommitOrClick"); }
    void refreshAfterEventTapReenable() override { log->add("tracker.refreshAfterReenable"); }
    Log log;
};

struct Workspace final : KeyboardLayerServices::Workspace {
    Workspace(Log log, bool shows) : log(std::move(log)), shows(shows) {}
    bool showBadges() override {
        log->add("workspace.showBadges");
        return shows;
    }
    void hideBadges(bool reactivatingOrigin) override {
        log->add(std::string("workspace.hideBadges ") +
                 (reactivatingOrigin ? "reactivating" : "quiet"));
    }
    Log log;
    bool shows;
};

struct LauncherPanel final : KeyboardLayerServices::LauncherPanel {
    explicit LauncherPanel(Log log) : log(std::move(log)) {}
    void hideBadges() override { log->add("launcher.hideBadges"); }
    Log log;
};

struct DockRegistry final : KeyboardLayerServices::DockRegistry {
    explicit DockRegistry(Log log) : log(std::move(log)) {}
    void updateFrontmostProcessIdentifier(std::optional<std::int32_t> process) override {
        log->add("dock.frontmost " + (process ? std::to_string(*process) : std::string("none")));
    }
    Log log;
};

struct ScrollMode final : KeyboardLayerServices::ScrollMode {
    explicit ScrollMode(Log log) : log(std::move(log)) {}
    void deactivate() override { log->add("scroll.deactivate"); }
    Log log;
};

struct Beep final : KeyboardLayerServices::Beep {
    explicit Beep(Log log) : log(std::move(log)) {}
    void beep() override { log->add("beep"); }
    Log log;
};

} // namespace

KeyboardLayerServices makeRecordingServices(std::shared_ptr<ServiceCallLog> log, bool showsBadges) {
    KeyboardLayerServices services;
    services.focusTracker = std::make_shared<FocusTracker>(log);
    services.workspace = std::make_shared<Workspace>(log, showsBadges);
    services.launcherPanel = std::make_shared<LauncherPanel>(log);
    services.dockRegistry = std::make_shared<DockRegistry>(log);
    services.scrollMode = std::make_shared<ScrollMode>(log);
    services.beep = std::make_shared<Beep>(log);
    return services;
}

} // namespace tarvello::testing

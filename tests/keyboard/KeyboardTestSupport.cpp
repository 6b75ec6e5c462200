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
    void clearKeyboardSelection() override { log->add("workspace.clearKeyboardSelection"); }
    void resetScrollModePresentation() override {
        log->add("workspace.resetScrollModePresentation");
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
    int invalidateForEventTapInterruption() override {
        log->add("dock.invalidateForInterruption");
        return 1;
    }
    void resetForEventTapLifecycle() override { log->add("dock.resetForLifecycle"); }
    bool removeInterceptedMouseCycleOwner() override {
        log->add("dock.removeInterceptedMouseCycle");
        return false;
    }
    Log log;
};

struct DockInterceptor final : KeyboardLayerServices::DockInterceptor {
    explicit DockInterceptor(Log log) : log(std::move(log)) {}
    bool isStarted() override { return true; }
    void refreshResolution() override { log->add("interceptor.refreshResolution"); }
    void invalidateDockSnapshot() override { log->add("interceptor.invalidateDockSnapshot"); }
    void scheduleSettledRefresh(int budget, double delay) override {
        log->add("interceptor.scheduleSettledRefresh " + std::to_string(budget) + " " +
                 std::to_string(delay).substr(0, 4));
    }
    Log log;
};

std::string describe(std::optional<char32_t> character) {
    if (!character) {
        return "none";
    }
    if (*character < 0x80) {
        return std::string(1, static_cast<char>(*character));
    }
    return "U+" + std::to_string(static_cast<std::uint32_t>(*character));
}

struct ScrollMode final : KeyboardLayerServices::ScrollMode {
    explicit ScrollMode(Log log) : log(std::move(log)) {}
    void activate(std::int32_t process) override {
        log->add("scroll.activate " + std::to_string(process));
    }
    void deactivate() override { log->add("scroll.deactivate"); }
    void handleKey(std::optional<char32_t> character, std::uint16_t keyCode, bool isShifted,
                   bool isRepeat) override {
        log->add("scroll.handleKey " + describe(character) + " " + std::to_string(keyCode) +
                 (isShifted ? " shift" : "") + (isRepeat ? " repeat" : ""));
    }
    void forgetPendingDocumentJumpPrefix() override { log->add("scroll.forgetPrefix"); }
    void releaseHeldScrollModeKey(std::uint16_t keyCode) override {
        log->add("scroll.releaseHeldKey " + std::to_string(keyCode));
    }
    void dismissManually(std::uint64_t generation) override {
        log->add("scroll.dismissManually " + std::to_string(generation));
    }
    void deactivateFromIndicator(std::uint64_t generation) override {
        log->add("scroll.deactivateFromIndicator " + std::to_string(generation));
    }
    Log log;
};

struct HintMode final : KeyboardLayerServices::HintMode {
    explicit HintMode(Log log) : log(std::move(log)) {}
    void deactivate() override { log->add("hint.deactivate"); }
    void deactivateSearchByLabel(bool) override { log->add("search.deactivate"); }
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
    services.dockInterceptor = std::make_shared<DockInterceptor>(log);
    services.scrollMode = std::make_shared<ScrollMode>(log);
    services.hintMode = std::make_shared<HintMode>(log);
    services.beep = std::make_shared<Beep>(log);
    return services;
}

} // namespace tarvello::testing

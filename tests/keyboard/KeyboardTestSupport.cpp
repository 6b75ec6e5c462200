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
    void reportAnnotatedKeyTarget(std::int32_t process, std::uint64_t) override {
        log->add("tracker.target " + std::to_string(process));
    }
    void requestForcedEntry(std::int32_t process) override {
        log->add("tracker.forcedEntry " + std::to_string(process));
    }
    Log log;
};

using Answers = std::shared_ptr<RecordedAnswers>;

struct Workspace final : KeyboardLayerServices::Workspace {
    Workspace(Log log, Answers answers) : log(std::move(log)), answers(std::move(answers)) {}
    bool showBadges() override {
        log->add("workspace.showBadges");
        return answers->showsBadges;
    }
    bool revealHiddenBars() override {
        log->add("workspace.revealHiddenBars");
        return answers->hasHiddenBars.exchange(false);
    }
    std::optional<std::uint32_t> focusedWindowDisplayID() override { return 2; }
    bool moveKeyboardSelection(int direction) override {
        log->add("workspace.moveKeyboardSelection " + std::to_string(direction));
        return true;
    }
    bool moveCurrentWindowItem(int direction) override {
        log->add("workspace.moveCurrentWindowItem " + std::to_string(direction));
        return true;
    }
    bool activateKeyboardSelection() override {
        log->add("workspace.activateKeyboardSelection");
        return true;
    }
    bool moveBadgeSelection(int direction) override {
        log->add("workspace.moveBadgeSelection " + std::to_string(direction));
        return true;
    }
    void activateBadgeSelection() override { log->add("workspace.activateBadgeSelection"); }
    bool expandKeyboardBarSpaces() override {
        log->add("workspace.expandSpaces");
        return true;
    }
    bool activateBadge(const std::string& label) override {
        log->add("workspace.activateBadge " + label);
        return true;
    }
    bool openItemMenuForBadge(const std::string& label) override {
        log->add("workspace.openItemMenu " + label);
        return true;
    }
    bool popUpBarMenuForBadges() override {
        log->add("workspace.popUpBarMenu");
        return true;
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
    Answers answers;
};

struct LauncherPanel final : KeyboardLayerServices::LauncherPanel {
    LauncherPanel(Log log, Answers answers) : log(std::move(log)), answers(std::move(answers)) {}
    void hideBadges() override { log->add("launcher.hideBadges"); }
    void toggleFromKeyboard(std::optional<std::uint32_t> display) override {
        log->add("launcher.toggle " + (display ? std::to_string(*display) : "none"));
    }
    void presentShowingBadges(std::optional<std::uint32_t> display) override {
        log->add("launcher.presentShowingBadges " + (display ? std::to_string(*display) : "none"));
    }
    void refreshVisibleContent() override { log->add("launcher.refreshVisibleContent"); }
    KeyboardState keyboardState() override {
        return {answers->isLauncherVisible, answers->isLauncherBadgeModeActive};
    }
    Log log;
    Answers answers;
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
    std::optional<std::int32_t> activeProcessIdentifier() const override { return 500; }
    void handOverToHintMode(std::optional<std::int32_t> process) override {
        log->add("scroll.handOverToHintMode " + (process ? std::to_string(*process) : "none"));
    }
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
    HintMode(Log log, std::shared_ptr<RecordedAnswers> answers)
        : log(std::move(log)), answers(std::move(answers)) {}
    void deactivate() override { log->add("hint.deactivate"); }
    void deactivateSearchByLabel(bool) override { log->add("search.deactivate"); }
    void activateSearchByLabel() override { log->add("search.activate"); }
    void handleTypedLetter(char letter, std::uint8_t mode) override {
        log->add(std::string("hint.letter ") + letter + " " + std::to_string(mode));
    }
    void presentDisplayRangeStatus() override { log->add("hint.rangeStatus"); }
    void stepDisplayRange(int delta) override {
        log->add("hint.stepRange " + std::to_string(delta));
    }
    void beginEarlyScan() override { ++answers->earlyHintScans; }
    void dropEarlyScan() override { ++answers->droppedEarlyHintScans; }
    Log log;
    std::shared_ptr<RecordedAnswers> answers;
};

struct Beep final : KeyboardLayerServices::Beep {
    explicit Beep(Log log) : log(std::move(log)) {}
    void beep() override { log->add("beep"); }
    Log log;
};

} // namespace

KeyboardLayerServices makeRecordingServices(std::shared_ptr<ServiceCallLog> log,
                                            std::shared_ptr<RecordedAnswers> answers) {
    if (!answers) {
        answers = std::make_shared<RecordedAnswers>();
    }
    KeyboardLayerServices services;
    services.focusTracker = std::make_shared<FocusTracker>(log);
    services.workspace = std::make_shared<Workspace>(log, answers);
    services.launcherPanel = std::make_shared<LauncherPanel>(log, answers);
    services.dockRegistry = std::make_shared<DockRegistry>(log);
    services.dockInterceptor = std::make_shared<DockInterceptor>(log);
    services.scrollMode = std::make_shared<ScrollMode>(log);
    services.hintMode = std::make_shared<HintMode>(log, answers);
    services.beep = std::make_shared<Beep>(log);
    return services;
}

} // namespace tarvello::testing

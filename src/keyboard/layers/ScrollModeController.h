#pragma once

#include "keyboard/AutomaticScrollEntry.h"
#include "keyboard/KeyboardFocusContext.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/ScrollModeCommandLayer.h"
#include "keyboard/ScrollModeDocumentNavigationResolver.h"
#include "keyboard/WindowCommandSessionToken.h"
#include "keyboard/layers/ScrollModeFocusProbes.h"
#include "keyboard/layers/ScrollModeScrollAreaSnapshot.h"
#include "keyboard/layers/ScrollModeTokens.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RepeatingTimer.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"
#include "workspace/core/BoundedRecencyMap.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

enum class DocumentBoundary { top, bottom };

// The one owner of scroll mode: when it may start, the activation (preparation, then a scan of
// the focused window's scroll areas), the state the keys, jumps and input hints work on, and
// every way it ends. Main thread; accessibility work runs on the ax-query queue and the jump
// decision on its own serial queue, their results dropped when a later request overtook them.
class ScrollModeController final : public KeyboardLayerServices::ScrollMode,
                                   public std::enable_shared_from_this<ScrollModeController> {
public:
    static constexpr double lineStep = 80;
    static constexpr double minimumPageStep = 80;
    static constexpr double scrollTimerInterval = 1.0 / 120;
    static constexpr double scrollDecay = 0.18;
    static constexpr double highlightDuration = 0.55;

    static ScrollModeController& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<ScrollModeController>& serviceSlot();

    ScrollModeController();
    ~ScrollModeController() override;
    ScrollModeController(const ScrollModeController&) = delete;
    ScrollModeController& operator=(const ScrollModeController&) = delete;

    // Entries.
    void activate(std::int32_t processIdentifier) override;
    void activateAutomatically(
        std::int32_t processIdentifier, bool forced,
        const std::optional<FocusedKeyboardContextAXCandidate>& candidate) override;
    void cancelPendingActivation() override;
    void deactivate() override;
    void dismissManually(std::uint64_t activationGeneration) override;
    void deactivateFromIndicator(std::uint64_t activationGeneration) override;
    void dismissFromIndicator() override;
    void handOverToHintMode(std::optional<std::int32_t> returnProcessIdentifier) override;

    // Keys, from the event tap by way of the main queue.
    void handleKey(std::optional<char32_t> character, std::uint16_t keyCode, bool isShifted,
                   bool isRepeat) override;
    void handleKey(std::optional<std::string> characters, std::uint16_t keyCode, bool isShifted,
                   bool isRepeat);
    void forgetPendingDocumentJumpPrefix() override;
    void releaseHeldScrollModeKey(std::uint16_t keyCode) override;

    // Read by the focus tracker.
    bool isActivating() override { return isActivating_; }
    std::optional<PendingScrollEntryTrigger> pendingEntryTrigger() override {
        return pendingEntryTrigger_;
    }
    std::optional<platform::AXElement> suppressedAutomaticEntryFocusedWindow() override {
        return suppressedAutomaticEntryFocusedWindow_;
    }
    AutomaticScrollEntryManualDismissalState automaticEntryManualDismissalState() override {
        return automaticEntryManualDismissalState_;
    }
    void forgetManualDismissal() override;

    // Smooth scrolling: adds the distance to what the timer still drains.
    void scrollBy(double dx, double dy, platform::DesktopPoint point);
    void startScrollTimer();
    void endScrollGesture();

    // Document jumps.
    void startDocumentBoundaryJump(DocumentBoundary direction, platform::DesktopPoint point);
    void cancelDocumentBoundaryJump();

    // The window-command layer: "w" opens it, Escape or "f" leaves it, every other key is a
    // window command.
    void enterWindowLayer(std::uint16_t keyCode);
    void handleWindowLayerKey(const std::optional<std::string>& characters, std::uint16_t keyCode,
                              bool isShifted, bool isRepeat);
    // Leaves the layer after a failed preparation.
    void exitWindowLayer();
    // Closes the open generation and asks the layer to restore what it changed; `completion`
    // (may be empty) hears whether it could.
    void closeWindowLayer(std::function<void(bool restored)> completion = {});
    // A command that closes, minimises or captures the window ends scroll mode, when it is still
    // the activation and layer the command was for.
    void endAfterClosingWindowCommand(std::int32_t processIdentifier,
                                      std::uint64_t scrollGeneration, std::uint64_t layerGeneration,
                                      const WindowCommandSessionTokenPtr& token);

    // Scroll targets.
    platform::DesktopPoint currentScrollPoint() const;
    std::size_t initialTargetIndex(const platform::DesktopRect& windowFrame);
    // At activation the target that holds the focused element comes first: the keys of a person
    // working in a text view scroll that view.
    std::size_t activationTargetIndex(const ScrollModeScrollAreaSnapshot& snapshot);
    void rememberCurrentTarget();
    // True when the target changed (there are at least two).
    bool cycleTarget(bool forward);
    void flashTargetHighlight();
    void hideTargetHighlight();
    // A window command moved or resized the window (accessibility coordinates): the targets are
    // scanned again once the window has settled.
    void windowFrameDidChange(std::int32_t processIdentifier, std::uint64_t scrollGeneration,
                              const platform::DesktopRect& frame);
    void scheduleTargetRefresh(const platform::DesktopRect& expectedFrame);

    // The "?" guide.
    void toggleCommandGuide();
    void presentCommandGuide();

    // Input hints.
    void showInputHints();
    void presentInputHints(std::vector<ScrollModeInputField> fields);
    void handleInputHintKey(const std::optional<std::string>& characters);

    // State, for the other layers and tests.
    bool isActive() const { return isActive_; }
    std::uint64_t activateGeneration() const { return activateGeneration_; }
    std::optional<std::int32_t> activeProcessIdentifier() const override {
        return activeProcessIdentifier_;
    }
    std::optional<std::uint32_t> activeWindowIdentifier() const { return activeWindowIdentifier_; }
    std::optional<platform::DesktopRect> windowFrame() const { return windowFrameAX_; }
    const std::vector<platform::DesktopRect>& scrollTargets() const { return scrollTargetsAX_; }
    std::size_t currentTargetIndex() const { return currentTargetIndex_; }
    double halfPageStep() const { return halfPageStep_; }
    double fullPageStep() const { return fullPageStep_; }
    double horizontalPageStep() const { return horizontalPageStep_; }
    bool isScrolling() const { return scrollTimer_ != nullptr; }
    bool isInputSelectionActive() const { return inputSelectionActive_; }
    const ScrollModeCommandLayerState& commandLayerState() const { return commandLayerState_; }
    const WindowCommandSessionTokenPtr& windowCommandSessionToken() const {
        return windowCommandSessionToken_;
    }
    std::optional<std::uint64_t> windowCommandLayerGeneration() const {
        return windowCommandLayerGeneration_;
    }
    bool isLeavingWindowCommandLayer() const { return isLeavingWindowCommandLayer_; }
    bool requestsHintAfterWindowLayerRestoration() const {
        return requestsHintAfterWindowLayerRestoration_;
    }
    const BoundedRecencyMap<std::string, platform::DesktopRect>& lastSelectedTargetByApp() const {
        return lastSelectedTargetByApp_;
    }

private:
    struct PendingActivation {
        PendingScrollEntryTrigger trigger = PendingScrollEntryTrigger::automaticDiscovery;
        std::int32_t processIdentifier = 0;
        std::uint64_t generation = 0;
        bool fallsBackToBadges = false;
        std::optional<std::string> bundleIdentifier{};
        std::optional<FocusedKeyboardContextAXCandidate> candidate{};
        double displayHeight = 0;
        ScrollModeActivationScanTokenPtr token{};
    };
    struct FocusCheck {
        std::optional<WebContentFocusOutcome> webContent;
        bool isStale = false;
    };
    enum class WindowLayerExit { afterFailure, afterEscape, afterHintHandOver };
    struct BurstPlan {
        std::int32_t lineDelta = 0;
        platform::DesktopPoint point;
        double targetHeight = 0;
        std::uint64_t jumpGeneration = 0;
    };

    // Activation.
    void startActivation(PendingActivation activation);
    void completeActivationPreparation(const PendingActivation& activation, bool clean);
    void beginActivationScan(PendingActivation activation);
    void completeActivation(PendingActivation activation,
                            std::optional<ScrollModeScrollAreaSnapshot> snapshot);
    void completeFocusCheck(const PendingActivation& activation,
                            const ScrollModeScrollAreaSnapshot& snapshot, FocusCheck check);
    void commitActivation(const PendingActivation& activation,
                          const ScrollModeScrollAreaSnapshot& snapshot);
    bool isStillPending(const PendingActivation& activation) const;
    void cancelPendingActivationWithTrigger(PendingScrollEntryTrigger trigger);
    void fallBackToBadges(bool clearingScrollFlag);
    void observeApplicationActivation(std::int32_t processIdentifier);
    void stopObservingApplicationActivation();
    void publishIndicatorPresentation(ScrollModeIndicatorPresentation presentation);
    void applyPageSteps(const platform::DesktopRect& windowFrame);
    // Ends scroll mode and shows the bars' badges with that return process.
    void leaveForHintMode(std::optional<std::int32_t> returnProcessIdentifier);

    // Window layer.
    void windowLayerPrepared(std::uint64_t scrollGeneration,
                             const WindowCommandSessionTokenPtr& token,
                             std::uint64_t layerGeneration, bool prepared);
    std::function<void(bool)> windowLayerExitCompletion(WindowLayerExit exit);
    void completeWindowLayerExit(WindowLayerExit exit, bool restored);
    void presentCommandGuideIfVisible();

    // Target refresh.
    void refreshTargets(std::int32_t processIdentifier, std::uint64_t refreshGeneration,
                        int attempt, platform::DesktopRect expectedFrame);
    void applyTargetRefresh(std::int32_t processIdentifier, std::uint64_t refreshGeneration,
                            int attempt, platform::DesktopRect expectedFrame,
                            std::optional<platform::DesktopRect> frame,
                            std::vector<platform::DesktopRect> targets);
    void scheduleRefreshAttempt(std::int32_t processIdentifier, std::uint64_t refreshGeneration,
                                int attempt, platform::DesktopRect expectedFrame, double delay);

    // Keys.
    void handleScrollLayerKey(const std::optional<std::string>& characters, std::uint16_t keyCode,
                              bool isShifted, bool isRepeat);
    bool handleDocumentKey(const std::optional<std::string>& characters, std::uint16_t keyCode,
                           bool isShifted, bool isRepeat, platform::DesktopPoint point);
    void handleCharacterKey(const std::string& characters, std::uint16_t keyCode, bool isShifted,
                            bool isRepeat, platform::DesktopPoint point);
    void showCursor(bool isRepeat);
    void scrollTimerTick();
    void postScrollEnd();

    // Document jumps.
    void jumpToDocumentBoundary(std::uint64_t session, std::int32_t processIdentifier,
                                std::uint64_t jumpGeneration, bool usesBurst,
                                DocumentBoundary direction, platform::DesktopPoint point,
                                double targetHeight);
    bool postBoundaryKeys(std::int32_t processIdentifier, DocumentBoundary direction);
    void postScrollBurst(BurstPlan plan, int remaining);

    // Input hints.
    void completeInputScan(std::int32_t processIdentifier, std::uint64_t generation,
                           std::vector<ScrollModeInputField> fields);
    static void postLeftClick(platform::DesktopPoint point);

    bool isActive_ = false;
    bool isActivating_ = false;
    std::uint64_t activateGeneration_ = 0;
    ScrollModeActivationScanTokenPtr activationScanToken_;
    std::optional<PendingScrollEntryTrigger> pendingEntryTrigger_;
    std::optional<std::int32_t> activatingProcessIdentifier_;
    std::optional<FocusedKeyboardContextAXCandidate> pendingAutomaticEntryFocusCandidate_;
    std::optional<platform::DesktopPoint> windowCenterAX_;
    std::optional<platform::DesktopRect> windowFrameAX_;
    std::vector<platform::DesktopRect> scrollTargetsAX_;
    std::size_t currentTargetIndex_ = 0;
    std::optional<std::string> activeBundleIdentifier_;
    std::optional<std::int32_t> activeProcessIdentifier_;
    std::optional<std::uint32_t> activeWindowIdentifier_;
    std::optional<platform::AXElement> activeFocusedWindow_;
    std::optional<platform::AXElement> suppressedAutomaticEntryFocusedWindow_;
    AutomaticScrollEntryManualDismissalState automaticEntryManualDismissalState_;
    WindowCommandSessionTokenPtr windowCommandSessionToken_;
    std::optional<std::uint64_t> windowCommandLayerGeneration_;
    bool isLeavingWindowCommandLayer_ = false;
    bool requestsHintAfterWindowLayerRestoration_ = false;
    std::optional<std::int32_t> hintReturnProcessIdentifierAfterWindowLayerRestoration_;
    std::optional<std::uint16_t> heldWindowPrefixKeyCode_;
    ScrollModeDocumentNavigationResolver documentNavigationResolver_;
    ScrollModeCommandLayerState commandLayerState_;
    BoundedRecencyMap<std::string, platform::DesktopRect> lastSelectedTargetByApp_{128};
    double primaryScreenMaxY_ = 0;
    double halfPageStep_ = 300;
    double fullPageStep_ = 600;
    double horizontalPageStep_ = 600;
    std::optional<platform::DesktopPoint> scrollTargetPoint_;
    double pendingScrollDX_ = 0;
    double pendingScrollDY_ = 0;
    bool scrollGestureBegan_ = false;
    std::shared_ptr<platform::RepeatingTimer> scrollTimer_;
    std::uint64_t documentBoundaryJumpGeneration_ = 0;
    ScrollModeDocumentBoundaryJumpTokenPtr documentBoundaryJumpToken_;
    platform::ObserverToken applicationActivationObserver_;
    platform::WorkItemPtr targetChangeHighlightHideWorkItem_;
    std::uint64_t targetChangeHighlightGeneration_ = 0;
    bool inputSelectionActive_ = false;
    std::vector<platform::DesktopPoint> inputTargetsAX_;
    std::map<char, std::size_t> inputLabelToIndex_;
    bool isInputOverlayShown_ = false;
    std::uint64_t scrollTargetRefreshGeneration_ = 0;
};

} // namespace tarvello

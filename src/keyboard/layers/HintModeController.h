#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/HintElement.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/AXEventSubscription.h"
#include "workspace/core/BoundedRecencyMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

// Hint mode: scans the frontmost application's focused window and the menu bar's status items
// off the main thread, labels what it finds, narrows by typed letters and acts on the chosen
// element. It remembers a display range per application. Main thread only.
class HintModeController final : public KeyboardLayerServices::HintMode,
                                 public std::enable_shared_from_this<HintModeController> {
public:
    static constexpr std::size_t rememberedRangeLimit = 128;
    static constexpr double rescanDelay = 0.28;
    // How long a scan begun at the trigger's press may stand in for the activation's own: a tap
    // is over in 0.2 s, so anything older belongs to another moment.
    static constexpr double earlyScanLifetime = 1.0;

    static HintModeController& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<HintModeController>& serviceSlot();

    HintDisplayRange
    restoreDisplayRange(const platform::RunningApplicationPtr& application) override;
    void activate(const std::vector<char>& firstLetters) override;
    void deactivate() override;
    void handleTypedLetter(char letter, std::uint8_t mode) override;
    void stepDisplayRange(int delta) override;
    void presentDisplayRangeStatus() override;
    // Search by label answers to the same keys.
    void activateSearchByLabel() override;
    void deactivateSearchByLabel(bool reactivatingOrigin) override;
    // The trigger went down: scans the frontmost application now, so that a tap finds its
    // elements ready; `dropEarlyScan` forgets it when the press turns out to be no tap.
    void beginEarlyScan() override;
    void dropEarlyScan() override;
    // Walks the frontmost application's window once, its result unused: the first tap then
    // finds the application's tree built and this process's reads of it warm.
    void warmUp();
    bool hasEarlyScan() const { return earlyScan_.has_value(); }

    // The scan job of one activation, on the ax-query queue; its result returns to the main
    // queue, where it counts only for that generation.
    static void scanElements(int processIdentifier, double primaryHeight,
                             platform::DesktopRect screensFrame, HintDisplayRange range,
                             std::weak_ptr<HintModeController> controller, std::int64_t generation,
                             std::vector<char> firstLetters);
    static void performElementAction(const HintElement& element, std::uint8_t mode);

    bool isActive() const { return isActive_; }
    bool isAwaitingRescan() const { return isAwaitingRescan_; }
    HintDisplayRange displayRange() const { return displayRange_; }
    std::int64_t scanGeneration() const { return scanGeneration_; }
    const std::vector<HintElement>& elements() const { return elements_; }
    const std::vector<std::string>& orderedLabels() const { return orderedLabels_; }
    std::optional<char> typedFirstLetter() const { return typedFirstLetter_; }
    const std::optional<std::string>& activeApplicationKey() const { return activeApplicationKey_; }
    const BoundedRecencyMap<std::string, HintDisplayRange>& rememberedDisplayRanges() const {
        return rememberedDisplayRangesByApplication_;
    }

private:
    struct ScanResult {
        std::vector<HintElement> elements;
        std::optional<platform::ScreenRect> focusedWindow;
    };
    // A scan begun before its activation; an activation that finds it still running takes it
    // over (`adoptedGeneration`) instead of starting its own.
    struct EarlyScan {
        int processIdentifier = 0;
        HintDisplayRange range = HintDisplayRange::standard;
        std::int64_t token = 0;
        double startedAt = 0;
        std::optional<ScanResult> result;
        std::optional<std::int64_t> adoptedGeneration;
        std::vector<char> adoptedLetters;
    };

    // The frontmost application and the primary display's height, when hint mode may scan it.
    static std::optional<std::pair<platform::RunningApplicationPtr, double>> frontmostScanTarget();
    static ScanResult runScan(int processIdentifier, double primaryHeight,
                              platform::DesktopRect screensFrame, HintDisplayRange range);
    void receiveEarlyScan(std::int64_t token, ScanResult result);
    // True when the early scan answers this activation (now, or when it ends).
    bool claimEarlyScan(const std::vector<char>& firstLetters);
    void deliverScanResults(std::int64_t generation, std::vector<HintElement> elements,
                            const std::vector<char>& firstLetters,
                            std::optional<platform::ScreenRect> focusedWindow);
    void applyScanResults(std::vector<HintElement> elements, const std::vector<char>& firstLetters,
                          std::optional<platform::ScreenRect> focusedWindow);
    void failActivation();
    void clearTypedLetter();
    // Hides the labels and the inspector and forgets the elements.
    void clearLabels();
    void performActionAndRescan(const HintElement& element, std::uint8_t mode);
    void prepareForRescan();
    void rememberDisplayRange();
    static bool isDockLauncherRunMode();

    std::shared_ptr<KeyboardLayerServices::HintOverlay> overlay_;
    std::optional<EarlyScan> earlyScan_;
    std::int64_t earlyScanToken_ = 0;
    std::vector<HintElement> elements_;
    std::map<std::string, std::size_t> labelToIndex_;
    std::vector<std::string> orderedLabels_;
    std::optional<char> typedFirstLetter_;
    std::int64_t scanGeneration_ = 0;
    bool isActive_ = false;
    bool isAwaitingRescan_ = false;
    std::vector<char> lastRemainingLetters_;
    HintDisplayRange displayRange_ = HintDisplayRange::standard;
    std::optional<std::string> activeApplicationKey_;
    std::optional<int> activeProcessIdentifier_;
    platform::AXEventSubscription applicationEvents_; // held while active
    BoundedRecencyMap<std::string, HintDisplayRange> rememberedDisplayRangesByApplication_{
        rememberedRangeLimit};
};

} // namespace tarvello

#pragma once

#include "keyboard/KeyboardLayerServices.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

class HintLabelView;
class HintDisplayRangeStatusView;

// Hint labels in one click-through, never-focused panel per display, floating above every
// application. Label views are pooled and move between displays. Main thread.
class HintOverlay final : public KeyboardLayerServices::HintOverlay {
public:
    struct ScreenPanel {
        std::unique_ptr<QWidget> panel; // also the labels' container
        HintDisplayRangeStatusView* displayRangeStatusView = nullptr;
    };

    HintOverlay();
    ~HintOverlay() override;

    std::vector<platform::ScreenRect> show(const std::vector<platform::ScreenRect>& frames,
                                           const std::vector<std::string>& labels,
                                           const std::vector<std::string>& roles,
                                           const std::vector<bool>& isMenuBarExtra,
                                           std::optional<platform::ScreenRect> clipFrame,
                                           std::optional<HintDisplayRange> displayRange) override;
    void updateVisibleLabels(int typedPrefixLength,
                             const std::set<std::size_t>& visibleIndices) override;
    void hide() override;
    void updateDisplayRangeStatus(std::optional<HintDisplayRange> range) override;
    // One panel per display with its window made, a pool of label views and the label font
    // loaded: the first labels pay for none of it.
    void prepare() override;

    const std::vector<ScreenPanel>& screenPanels() const { return screenPanels_; }
    const std::vector<HintLabelView*>& labelViews() const { return labelViews_; }
    std::size_t elementCount() const { return elementCount_; }
    std::optional<HintDisplayRange> displayRangeStatus() const { return displayRangeStatus_; }

    // A frameless, top-most, click-through panel that never takes focus.
    static std::unique_ptr<QWidget> makeOverlayPanel(const char* objectName);
    static constexpr std::size_t preparedLabelViews = 64;

private:
    ScreenPanel& panelFor(std::size_t display);
    // Each panel of a display cut to its labels and status, so no compositor is needed to see
    // through it, and shown while it holds any: one holding none stays unmapped rather than
    // cover its display with a window of one pixel.
    void showPanelsCutToLabels();
    void ensureLabelViews(std::size_t count);

    std::vector<ScreenPanel> screenPanels_;
    std::vector<HintLabelView*> labelViews_;
    std::size_t elementCount_ = 0;
    std::optional<HintDisplayRange> displayRangeStatus_;
    bool shown_ = false;
};

} // namespace tarvello

#pragma once

#include "keyboard/KeyboardLayerServices.h"

#include <memory>

namespace tarvello {

class Workspace;

// The workspace as the keyboard input reaches it: badges, the keyboard selection, hidden bars
// and the focused window's display. Holds the workspace weakly; main thread.
class WorkspaceKeyboardService final : public KeyboardLayerServices::Workspace {
public:
    explicit WorkspaceKeyboardService(std::weak_ptr<tarvello::Workspace> workspace)
        : workspace_(std::move(workspace)) {}

    bool showBadges() override;
    void hideBadges(bool reactivatingOrigin) override;
    void clearKeyboardSelection() override;
    bool moveKeyboardSelection(int direction) override;
    bool moveCurrentWindowItem(int direction) override;
    bool activateKeyboardSelection() override;
    bool moveBadgeSelection(int direction) override;
    void activateBadgeSelection() override;
    bool expandKeyboardBarSpaces() override;
    bool activateBadge(const std::string& label) override;
    bool openItemMenuForBadge(const std::string& label) override;
    bool popUpBarMenuForBadges() override;
    void resetScrollModePresentation() override;
    void presentHintDisplayRange(HintDisplayRange range) override;
    void
    presentElementSearch(std::vector<ElementSearchItem> items, std::function<void(bool)> onCancel,
                         std::function<void(const ElementSearchItem*)> onSelectionChange) override;
    void endElementSearchRouting() override;
    ScrollModeIndicatorPresentation scrollModeIndicatorPresentation() override;
    void setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation) override;
    void presentScrollLegendActions(ScrollModeCommandLayer layer) override;
    void hideScrollLegends() override;
    void showScrollModeCursorIndicator() override;
    bool revealHiddenBars() override;
    std::optional<std::uint32_t> focusedWindowDisplayID() override;
    bool isDockLauncherRunMode() override;

private:
    std::weak_ptr<tarvello::Workspace> workspace_;
};

} // namespace tarvello

#pragma once

#include "bar/model/WindowListLayout.h"
#include "bar/model/WindowListSink.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class QGraphicsOpacityEffect;
class QMouseEvent;

namespace tarvello {

class WindowsItemButton;

// The windows of the current Space as a row of window buttons. Decides how many fit and how
// wide they are, keeps the focused window in view, turns a press into a click or a drag, and
// fades and slides the row on a Space switch. Reports back through its handlers. Main thread.
class WindowsView final : public QWidget, public WindowListSink {
    Q_OBJECT

public:
    static constexpr double spaceSwitchDuration = 0.18;
    static constexpr double spaceSwitchSlide = 14;
    static constexpr double draggedButtonAlpha = 0.92;

    explicit WindowsView(QWidget* parent = nullptr);
    ~WindowsView() override;

    // The bar model's side.
    const std::vector<WindowsViewItem>& items() const override { return items_; }
    void applyItems(std::vector<WindowsViewItem> items,
                    std::optional<WindowsViewSpaceSwitchTransition> transition) override;
    void refreshItemButtonStates() override;
    void setNeedsLayout() override { layoutItemButtons(); }
    std::optional<std::uint32_t> selectedWindowID() const override { return selectedWindowID_; }
    void setSelectedWindowID(std::optional<std::uint32_t> windowID) override {
        selectedWindowID_ = windowID;
    }
    std::vector<std::uint32_t> lastVisibleWindowIDs() const override {
        return lastVisibleWindowIDs_;
    }

    std::vector<WindowsItemButton*> itemButtons() const;
    WindowsItemButton* itemButton(std::uint32_t windowID) const;
    // The buttons as they stand, left to right.
    std::vector<WindowsItemButton*> orderedItemButtons() const;
    std::optional<std::uint32_t> focusedVisibleWindowID() const;
    // Moves a window one place left (negative step) or right, as the keyboard does.
    bool moveItem(std::uint32_t windowID, int step) override;
    double lastReportedContentWidth() const { return lastReportedContentWidth_; }
    bool isDragging() const { return draggedWindowID_.has_value(); }
    std::size_t dropIndex() const { return dropIndex_; }
    // Buttons made and button frames changed since the view was made.
    std::size_t buttonsCreated() const { return buttonsCreated_; }
    std::size_t frameChanges() const { return frameChanges_; }

    std::function<void(std::uint32_t windowID)> actionHandler;
    std::function<void(std::uint32_t windowID, QWidget& button)> contextMenuHandler;
    std::function<void(const std::vector<std::uint32_t>& order)> reorderHandler;
    std::function<void(double width)> contentWidthDidChange;
    std::function<void(QWidget& button, std::optional<std::string> title)> titleHoverHandler;
    // Shortcut badges, drawn by the bar: a button's label (none clears it) over its anchor, a
    // button going away, and the end of a change.
    std::function<void(QWidget& button, std::optional<std::string> label, QRectF anchor)>
        shortcutBadgePresenter;
    std::function<void(QWidget& button)> shortcutBadgeRemover;
    std::function<void()> shortcutBadgePresentationDidChange;

    // The shown buttons take their window's label (none without one), the others lose theirs.
    void presentShortcutBadges(const std::vector<std::pair<std::uint32_t, std::string>>& labels);
    void clearShortcutBadges();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Press {
        QPointer<WindowsItemButton> button;
        QPointF start; // in the view
        QPointF grab;  // in the button
    };

    void applyItemsWithoutAnimation();
    void animateSpaceSwitch(WindowsViewSpaceSwitchTransition transition);
    void rebuildItemButtons();
    void reuseItemButtons();
    WindowsItemButton* makeButton(const WindowsViewItem& item, bool divider);
    void removeButton(WindowsItemButton* button);
    void setShortcutBadge(WindowsItemButton& button, std::optional<std::string> label);
    void shortcutBadgesDidChange();
    bool showsRightDivider(std::size_t index) const;
    void layoutItemButtons();
    std::unordered_set<std::uint32_t> visibleItemWindowIDs() const;
    void makeMissingVisibleButtons(const std::vector<std::uint32_t>& visible,
                                   std::vector<WindowsItemButton*>& buttons);
    void setButtonFrame(WindowsItemButton& button, const ViewRect& frame);

    void handleItemMouseEvent(WindowsItemButton& button, QMouseEvent& event);
    void beginDrag(WindowsItemButton& button, QPointF grab);
    void updateDrag(double x);
    void endDrag();
    void cancelDrag();
    void finishDraggedButton();

    std::vector<WindowsViewItem> items_;
    std::optional<std::uint32_t> selectedWindowID_;
    std::optional<std::uint32_t> draggedWindowID_;
    QPointer<WindowsItemButton> draggedButton_;
    QPointF dragOffset_;
    std::size_t dropIndex_ = 0;
    double lastReportedContentWidth_ = -1;
    std::vector<std::uint32_t> lastVisibleWindowIDs_;
    std::optional<Press> press_;
    double slideOffset_ = 0;
    QGraphicsOpacityEffect* fade_ = nullptr;
    std::size_t buttonsCreated_ = 0;
    std::size_t frameChanges_ = 0;
};

} // namespace tarvello

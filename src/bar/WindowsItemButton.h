#pragma once

#include "bar/model/WindowItemButtonLayout.h"
#include "platform/core/WorkItem.h"
#include "workspace/TarvelloItems.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QMouseEvent;

namespace tarvello {

class TarvelloNotificationBadgeView;

// One window of the bar's window list: icon, title, Dock badge and a divider on its right
// edge. It tracks no clicks itself: presses, moves and releases of the left button go to the
// window list, a right press or Control-click to the context menu. A title that does not fit is
// offered as a hover title 0.25 s after the pointer arrives. Main thread.
class WindowsItemButton final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;
    static constexpr double titlePointSize = 16;
    static constexpr double hoverTitleDelay = 0.25;
    static constexpr double unresponsiveTitleAlpha = 0.45;
    static constexpr double unresponsiveIconAlpha = 0.55;

    using ChromeState = WindowsItemButtonChromeState;

    WindowsItemButton(WindowsViewItem item, bool showsRightDivider, QWidget* parent = nullptr);
    ~WindowsItemButton() override;

    // Shows another item (or the same one changed) in place.
    void updateItem(WindowsViewItem item, bool showsRightDivider);
    const WindowsViewItem& item() const { return item_; }
    std::uint32_t windowID() const { return item_.windowID; }

    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected) { isSelected_ = selected; }
    bool isHovered() const { return isHovered_; }
    void applyChromeState();
    const std::optional<ChromeState>& appliedChromeState() const { return appliedChromeState_; }
    void applyRightDivider(bool shown);
    std::optional<bool> appliedRightDividerShown() const { return appliedRightDividerShown_; }
    // The whole button's opacity (a dragged button is a little see-through).
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // Hover title.
    void updateHoverTitlePresentation();
    void cancelPendingHoverTitle();
    // Forgets the hover state of a button the list hides.
    void resetHoverState();
    const std::optional<std::string>& activeHoverTitle() const { return activeHoverTitle_; }
    const std::optional<std::string>& presentedHoverTitle() const { return presentedHoverTitle_; }

    // Taken off the list; it may still finish a drag.
    bool isRemoved() const { return isRemoved_; }
    void markRemoved() { isRemoved_ = true; }

    // Parts and looks, for the list and for tests.
    const WindowsItemButtonLayout& partLayout() const { return layout_; }
    QImage shownIcon() const;
    double iconAlpha() const;
    QColor titleColor() const;
    double shadowOpacity() const;
    TarvelloNotificationBadgeView& notificationBadgeView() { return *notificationBadge_; }
    // The rectangle a shortcut badge anchors to.
    QRectF badgeAnchor() const;
    // The label of badge mode this button answers to; the bar's badge panel shows it.
    const std::optional<std::string>& shortcutBadgeText() const { return shortcutBadgeText_; }
    void setShortcutBadgeText(std::optional<std::string> text) {
        shortcutBadgeText_ = std::move(text);
    }

    std::function<void(WindowsItemButton&, QMouseEvent&)> interactionHandler;
    std::function<void(WindowsItemButton&)> contextMenuHandler;
    std::function<void(WindowsItemButton&, std::optional<std::string>)> titleHoverHandler;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutParts();
    void updateIcon();
    void updateActiveHoverTitle();
    bool canPresentHoverTitle() const;
    void hideHoverTitle();
    void presentPendingHoverTitle(const std::string& title);
    void callTitleHover(std::optional<std::string> title);

    WindowsViewItem item_;
    TarvelloNotificationBadgeView* notificationBadge_;
    WindowsItemButtonLayout layout_;
    bool isHovered_ = false;
    bool isSelected_ = false;
    double alpha_ = 1;
    bool isRemoved_ = false;
    QImage cachedUnresponsiveIcon_;
    platform::ApplicationIconRef cachedUnresponsiveSourceIcon_;
    std::optional<ChromeState> appliedChromeState_;
    std::optional<bool> appliedRightDividerShown_;
    std::optional<std::string> activeHoverTitle_;
    std::optional<std::string> pendingHoverTitle_;
    platform::WorkItemPtr pendingHoverTitleWorkItem_;
    std::optional<std::string> presentedHoverTitle_;
    std::optional<std::string> shortcutBadgeText_;
};

} // namespace tarvello

#pragma once

#include "bar/PanelButtons.h"
#include "workspace/TarvelloItems.h"

#include <functional>
#include <optional>
#include <string>

namespace tarvello {

// One Space button of the bar: the icon of the window that stands for the Space (a small dot
// without one), a fill for the current Space and a border for the keyboard selection. Its tag
// is the window it brings up, 0 for an empty Space. Main thread.
class SpaceItemButton final : public PassivePanelButton {
    Q_OBJECT

public:
    explicit SpaceItemButton(QWidget* parent = nullptr);

    void configure(const TarvelloSpaceItem& item, bool isSelected, bool showsLeadingDivider);
    const TarvelloSpaceItem& item() const { return item_; }
    const std::string& identifier() const { return identifier_; }
    std::uint32_t tag() const { return item_.windowID.value_or(0); }
    bool isSelected() const { return isSelected_; }
    bool showsLeadingDivider() const { return showsLeadingDivider_; }
    bool showsPlaceholderDot() const { return !item_.icon; }

    bool isHovered() const { return isHovered_; }
    const std::optional<std::string>& hoverTitle() const { return hoverTitle_; }
    // Trimmed, blank as none; sent at once while hovered.
    void setHoverTitle(const std::optional<std::string>& title);

    std::function<void(SpaceItemButton&, std::optional<std::string>)> hoverTitleHandler;
    std::function<void(SpaceItemButton&)> contextMenuHandler;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sendHoverTitle(std::optional<std::string> title);

    TarvelloSpaceItem item_;
    std::string identifier_;
    bool isSelected_ = false;
    bool showsLeadingDivider_ = false;
    bool isHovered_ = false;
    std::optional<std::string> hoverTitle_;
};

} // namespace tarvello

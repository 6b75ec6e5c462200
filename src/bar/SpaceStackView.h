#pragma once

#include "bar/model/SpaceStackLayout.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

class SpaceItemButton;

// The bar's row of Space buttons, rebuilt from the shown Space items with every button kept
// whose identifier stays; draws the lines between the Spaces' groups. Main thread.
class SpaceStackView final : public QWidget {
    Q_OBJECT

public:
    explicit SpaceStackView(QWidget* parent = nullptr);

    void rebuild(const std::vector<TarvelloSpaceItem>& items, bool isExpanded,
                 std::optional<std::uint32_t> selectedSpaceWindowID);
    // The buttons in the order shown.
    const std::vector<SpaceItemButton*>& buttons() const { return buttons_; }
    SpaceItemButton* button(std::uint32_t windowID) const;
    const SpaceStackLayout& layout() const { return layout_; }

    std::function<void(SpaceItemButton&)> pressHandler;
    std::function<void(SpaceItemButton&, std::optional<std::string>)> hoverTitleHandler;
    std::function<void(SpaceItemButton&)> contextMenuHandler;
    // A button leaves the stack (its shortcut badge goes with it).
    std::function<void(SpaceItemButton&)> buttonRemovedHandler;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SpaceItemButton* makeButton();
    void placeButtons();

    std::vector<SpaceItemButton*> buttons_;
    SpaceStackLayout layout_;
    bool isExpanded_ = false;
};

} // namespace tarvello

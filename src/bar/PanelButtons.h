#pragma once

#include "foundation/views/PassivePanelButton.h"
#include "platform/ui/SymbolImage.h"

#include <functional>
#include <optional>

namespace tarvello {

// Runs its handler on a right click instead of passing the click on to the bar.
class SecondaryActionPanelButton final : public PassivePanelButton {
    Q_OBJECT

public:
    using PassivePanelButton::PassivePanelButton;

    std::function<void()> secondaryActionHandler;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The bar's Launcher button: the grid symbol, with a soft fill while the pointer is over it.
class LauncherToggleButton final : public PassivePanelButton {
    Q_OBJECT

public:
    static constexpr double iconPointSize = 20;
    static constexpr double iconSide = 22;
    static constexpr double cornerRadius = 7;

    explicit LauncherToggleButton(QWidget* parent = nullptr);

    bool isHovered() const { return isHovered_; }
    // Reads the pointer again (after a move to another display, for one).
    void refreshHoverState();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void setHovered(bool hovered);

    std::optional<platform::SymbolImage> symbol_;
    bool isHovered_ = false;
};

// A titled button with a rounded bezel, as the Accessibility notice shows them: system font 13
// medium, 28 points high.
class BezelPanelButton final : public PassivePanelButton {
    Q_OBJECT

public:
    static constexpr double height = 28;
    static constexpr double horizontalPadding = 12;

    BezelPanelButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello

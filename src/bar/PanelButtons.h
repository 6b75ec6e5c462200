#pragma once

#include <QAbstractButton>

#include <functional>

namespace tarvello {

// A button of the bar: a click acts at once and never takes keyboard focus from the
// application the user works in. Right clicks travel on to the bar.
class PassivePanelButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PassivePanelButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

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

    bool isHovered_ = false;
};

} // namespace tarvello

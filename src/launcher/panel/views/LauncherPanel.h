#pragma once

#include "launcher/panel/LauncherPanelServices.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace tarvello {

// The Launcher's window: frameless, above other windows, translucent, taking keys without ever
// being a main window. Escape cancels it. The glass is a tint painted in the interface style's
// appearance, with rounded corners and a thin border.
class LauncherPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 20;
    static constexpr double borderWidth = 1;

    explicit LauncherPanel(std::function<void()> onCancel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onCancel_;
};

// The panel as the controller drives it.
class QtLauncherPanelWindow final : public LauncherPanelWindow {
public:
    explicit QtLauncherPanelWindow(std::function<void()> onCancel);

    bool isVisible() const override;
    bool isKeyWindow() const override;
    void setFrame(const platform::ScreenRect& frame) override;
    void makeKeyAndOrderFront(bool regardlessOfActivation) override;
    void orderOut() override;
    void resignFirstResponder() override;
    void refreshAppearance() override;

    LauncherPanel& panel() { return *panel_; }

private:
    std::unique_ptr<LauncherPanel> panel_;
};

} // namespace tarvello

#pragma once

#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/LauncherPanelServices.h"
#include "launcher/panel/views/LauncherBackgroundGlassView.h"
#include "platform/desktop/EventMonitors.h"
#include "platform/ui/KeyInput.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarvello {

// The Launcher's window: frameless, above other windows, translucent, taking keys without ever
// being a main window. Escape cancels it. Its glass background fills it and holds the content.
class LauncherPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = LauncherBackgroundGlassView::cornerRadius;
    static constexpr double borderWidth = LauncherBackgroundGlassView::borderWidth;

    explicit LauncherPanel(std::function<void()> onCancel);
    ~LauncherPanel() override;

    // Shows `content` over the whole panel. The panel does not own it: a new panel can take
    // the same content over.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content_; }
    LauncherBackgroundGlassView& glassView() { return *glass_; }

    // Sees every key down of the panel's window, and every key equivalent, before the focused
    // view does; true takes the key.
    std::function<bool(const platform::KeyInput&)> keyDispatcher;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onCancel_;
    LauncherBackgroundGlassView* glass_;
    QPointer<QWidget> content_;
};

// Mouse-downs in this program's windows while it exists, before their windows see them; the
// handler answers false to take one away from its window.
class LauncherPanelMouseMonitor final : public QObject {
public:
    using Handler = std::function<bool(const LauncherPanelController::MouseDown&)>;

    LauncherPanelMouseMonitor(const QWidget& panel, Handler handler);
    ~LauncherPanelMouseMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget& panel_;
    Handler handler_;
    // A press travels up the widgets that ignore it; it is judged once.
    struct Press {
        const QEvent* event;
        quint64 timestamp;
        QPointF location;
        const QWidget* window;
        bool operator==(const Press&) const = default;
    };
    std::optional<Press> lastPress_;
};

// The panel as the controller drives it: while it shows, clicks in the program's other windows
// reach `onMouseDown`, and other applications' mouse-downs reach `onOtherApplicationMouseDown`
// on the main thread.
class QtLauncherPanelWindow final : public LauncherPanelWindow {
public:
    using OtherApplicationHandler = std::function<void(platform::ScreenPoint location)>;

    explicit QtLauncherPanelWindow(std::function<void()> onCancel,
                                   LauncherPanelMouseMonitor::Handler onMouseDown = {},
                                   OtherApplicationHandler onOtherApplicationMouseDown = {});

    bool isVisible() const override;
    bool isKeyWindow() const override;
    void setFrame(const platform::ScreenRect& frame) override;
    void makeKeyAndOrderFront(bool regardlessOfActivation) override;
    void orderOut() override;
    void resignFirstResponder() override;
    void refreshAppearance() override;
    std::optional<platform::ScreenRect> currentFrame() const override { return frame_; }
    void close() override;

    LauncherPanel& panel() { return *panel_; }

private:
    std::unique_ptr<LauncherPanel> panel_;
    LauncherPanelMouseMonitor::Handler onMouseDown_;
    std::unique_ptr<LauncherPanelMouseMonitor> monitor_;
    OtherApplicationHandler onOtherApplicationMouseDown_;
    platform::EventMonitorHandle otherApplicationsMonitor_;
    std::optional<platform::ScreenRect> frame_;
};

} // namespace tarvello

#pragma once

#include "platform/desktop/Geometry.h"
#include "platform/ui/DisplayMirror.h"
#include "platform/ui/X11MonitorWatch.h"

#include <QObject>
#include <QPointF>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace tarvello::platform {

// The real screens mirrored into the installed desktop: added, removed and changed (frame,
// available geometry, primary) as the window toolkit reports them; on X11 the monitors of the
// toolkit's X screen are read from RandR, which the toolkit can lag. Everything else reads the
// desktop's displays, never the toolkit's screens.
class QtDisplays final : public QObject {
public:
    explicit QtDisplays(std::shared_ptr<DisplayMirrorTarget> desktop);

    // Reads every screen again; the toolkit's screen signals call it.
    void update();
    std::optional<std::uint32_t> displayID(const QScreen* screen) const;

    static ScreenDescription describe(const QScreen& screen);
    static std::vector<ScreenDescription> describeAll();

    // The screens of separate virtual desktops (X screens) each count from their own origin;
    // the desktop sees them side by side, and the toolkit's global coordinates here are those
    // of that arrangement. A window is put on its screen and read back through these.
    static void place(QWidget& window, const QRect& rect);
    static QRect geometryOf(const QWidget& window);
    static QRect frameGeometryOf(const QWidget& window);

    // The one way between the toolkit's global coordinates and the desktop's two spaces.
    static DesktopRect desktopRect(const QRect& toolkit);
    static ScreenRect screenRect(const QRect& toolkit);
    static QRect toolkitRect(const DesktopRect& rect);
    static QRect toolkitRect(const ScreenRect& rect);
    static ScreenPoint screenPoint(const QPointF& toolkit);
    static QPointF toolkitPoint(ScreenPoint point);
    // The same conversion for a thread that must not ask the toolkit, from the screens now.
    static std::function<ScreenPoint(double x, double y)> screenPointConverter();

private:
    // A screen as described, with the toolkit's screen showing it (none for a monitor the
    // toolkit has not listed) and its place before the virtual desktops were arranged.
    struct Described {
        ScreenDescription description;
        QScreen* screen = nullptr;
        ToolkitRect unarranged;
    };
    static std::vector<Described> describeScreens();

    void watch(QScreen* screen);
    static QPoint arrangedOffset(const QScreen* screen);

    DisplayMirror mirror_;
    X11MonitorWatch monitors_;
};

} // namespace tarvello::platform

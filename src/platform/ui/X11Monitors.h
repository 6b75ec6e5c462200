#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

struct xcb_connection_t;

namespace tarvello::platform {

// One RandR monitor of the toolkit's X screen, in root pixels.
struct X11Monitor {
    QString name;
    QRect geometry;
    bool isPrimary = false;
};

// The monitors of the toolkit's own X screen and the window manager's work area there.
struct X11MonitorLayout {
    std::vector<X11Monitor> monitors;
    QRect workArea; // empty while no window manager sets one
};

// Read from RandR itself: the toolkit keeps the geometry it had for a monitor that was deleted
// and made again under its name in one burst of changes. Nothing off X11, nor when RandR lists
// no monitor. Main thread only: while an X11MonitorWatch lives, the last reading is kept until
// RandR or the work area changes, else every call reads again.
std::optional<X11MonitorLayout> currentX11MonitorLayout();

// The toolkit's own connection on X11, else none.
xcb_connection_t* toolkitX11Connection();

// For X11MonitorWatch: readings are kept while a watch lives, and a change forgets them.
void holdX11MonitorLayout(bool held);
void forgetX11MonitorLayout();

} // namespace tarvello::platform

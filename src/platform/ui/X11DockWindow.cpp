#include "platform/ui/X11DockWindow.h"

#include "platform/ui/X11Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tarvello::platform {

namespace {

struct DockAtoms {
    xcb_atom_t strutPartial = XCB_ATOM_NONE;
    xcb_atom_t strut = XCB_ATOM_NONE;
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t dockType = XCB_ATOM_NONE;
};

// Asked once per connection, all requests sent before the first answer is read.
const DockAtoms& dockAtoms(xcb_connection_t* connection) {
    static xcb_connection_t* askedOn = nullptr;
    static DockAtoms atoms;
    if (askedOn == connection) {
        return atoms;
    }
    constexpr std::array names{"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT", "_NET_WM_DESKTOP",
                               "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t index = 0; index < names.size(); ++index) {
        cookies[index] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(std::strlen(names[index])), names[index]);
    }
    std::array<xcb_atom_t*, names.size()> targets{&atoms.strutPartial, &atoms.strut, &atoms.desktop,
                                                  &atoms.windowType, &atoms.dockType};
    for (std::size_t index = 0; index < names.size(); ++index) {
        auto* reply = xcb_intern_atom_reply(connection, cookies[index], nullptr);
        *targets[index] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    askedOn = connection;
    return atoms;
}

// The root window's height: the screens may not reach its bottom edge, from which a
// reservation is measured.
std::optional<int> rootHeight(xcb_connection_t* connection) {
    auto root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    if (!geometry) {
        return std::nullopt;
    }
    int height = geometry->height;
    std::free(geometry);
    return height;
}

void setProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t type, const std::uint32_t* values, std::uint32_t count) {
    if (property != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32, count,
                            values);
    }
}

} // namespace

void reserveBottomEdgeOnX11(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    auto* screen = window.screen();
    if (!x11 || !x11->connection() || !screen) {
        return;
    }
    // The toolkit's own connection: these land before the window is mapped.
    auto* connection = x11->connection();
    const auto& atoms = dockAtoms(connection);
    auto id = static_cast<xcb_window_t>(window.winId());
    std::vector<QRect> screens;
    auto* primary = QGuiApplication::primaryScreen();
    auto layout = currentX11MonitorLayout();
    if (layout && primary && primary->virtualSiblings().contains(screen)) {
        for (const auto& monitor : layout->monitors) {
            screens.push_back(monitor.geometry);
        }
    } else {
        for (auto* sibling : screen->virtualSiblings()) {
            screens.push_back(
                rootPixels(sibling->geometry(), sibling->geometry(), sibling->devicePixelRatio()));
        }
    }
    int screensBottom = 0;
    for (const auto& rect : screens) {
        screensBottom = std::max(screensBottom, rect.bottom() + 1);
    }
    auto bar = rootPixels(window.geometry(), screen->geometry(), screen->devicePixelRatio());
    auto strut = bottomEdgeStrut(bar, screens, rootHeight(connection).value_or(screensBottom));
    setProperty(connection, id, atoms.strutPartial, XCB_ATOM_CARDINAL, strut.data(), 12);
    setProperty(connection, id, atoms.strut, XCB_ATOM_CARDINAL, strut.data(), 4);
    const std::uint32_t everyDesktop = 0xFFFFFFFF;
    setProperty(connection, id, atoms.desktop, XCB_ATOM_CARDINAL, &everyDesktop, 1);
    setProperty(connection, id, atoms.windowType, XCB_ATOM_ATOM, &atoms.dockType, 1);
    xcb_flush(connection);
}

QRect rootPixels(const QRect& rect, const QRect& screen, double scale) {
    auto origin = screen.topLeft();
    auto scaled = [scale](int distance) { return int(std::lround(distance * scale)); };
    return QRect(QPoint(origin.x() + scaled(rect.left() - origin.x()),
                        origin.y() + scaled(rect.top() - origin.y())),
                 QPoint(origin.x() + scaled(rect.right() + 1 - origin.x()) - 1,
                        origin.y() + scaled(rect.bottom() + 1 - origin.y()) - 1));
}

std::array<std::uint32_t, 12> bottomEdgeStrut(const QRect& bar, const std::vector<QRect>& screens,
                                              int rootHeight) {
    // Left, right, top, bottom, then the start and end of each: only the bottom band is kept.
    std::array<std::uint32_t, 12> strut{};
    auto left = std::max(0, bar.left());
    auto right = std::max(0, bar.right());
    auto reserved = std::max(0, rootHeight - bar.top());
    QRect below(QPoint(left, bar.bottom() + 1), QPoint(right, rootHeight - 1));
    bool coversAScreen = below.isValid() &&
                         std::any_of(screens.begin(), screens.end(),
                                     [&](const QRect& screen) { return screen.intersects(below); });
    if (reserved == 0 || coversAScreen) {
        return strut;
    }
    strut[3] = static_cast<std::uint32_t>(reserved);
    strut[10] = static_cast<std::uint32_t>(left);
    strut[11] = static_cast<std::uint32_t>(right);
    return strut;
}

} // namespace tarvello::platform

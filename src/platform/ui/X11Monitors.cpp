#include "platform/ui/X11Monitors.h"

#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tarvello::platform {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

struct Kept {
    int watches = 0;
    xcb_connection_t* connection = nullptr;
    std::optional<X11MonitorLayout> layout;
    bool valid = false;
};

Kept& kept() {
    static Kept state;
    return state;
}

// The toolkit opens the display's own screen: ":0.1" is the second.
xcb_window_t toolkitRoot(xcb_connection_t* connection) {
    auto display = qEnvironmentVariable("DISPLAY");
    auto dot = display.lastIndexOf(QLatin1Char('.'));
    int wanted = dot > display.lastIndexOf(QLatin1Char(':')) ? display.mid(dot + 1).toInt() : 0;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; roots.rem > 1 && index < wanted; ++index) {
        xcb_screen_next(&roots);
    }
    return roots.data->root;
}

xcb_atom_t workAreaAtom(xcb_connection_t* connection) {
    const char* name = "_NET_WORKAREA";
    ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first area of _NET_WORKAREA, as the toolkit takes it.
QRect workArea(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
}

std::optional<X11MonitorLayout> readLayout(xcb_connection_t* connection) {
    auto* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present) {
        return std::nullopt;
    }
    auto root = toolkitRoot(connection);
    auto monitorsCookie = xcb_randr_get_monitors(connection, root, 1);
    auto atom = workAreaAtom(connection);
    auto areaCookie = xcb_get_property(connection, 0, root, atom, XCB_ATOM_CARDINAL, 0, 4);
    ReplyPointer<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(connection, monitorsCookie, nullptr));
    X11MonitorLayout layout;
    layout.workArea = atom == XCB_ATOM_NONE ? QRect() : workArea(connection, areaCookie);
    if (!monitors) {
        return std::nullopt;
    }
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        names.push_back(xcb_get_atom_name(connection, it.data->name));
        layout.monitors.push_back({{},
                                   QRect(it.data->x, it.data->y, it.data->width, it.data->height),
                                   bool(it.data->primary)});
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        ReplyPointer<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(connection, names[index], nullptr));
        if (name) {
            layout.monitors[index].name = QString::fromUtf8(
                xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        }
    }
    if (layout.monitors.empty()) {
        return std::nullopt;
    }
    return layout;
}

} // namespace

xcb_connection_t* toolkitX11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::optional<X11MonitorLayout> currentX11MonitorLayout() {
    auto* connection = toolkitX11Connection();
    if (!connection) {
        return std::nullopt;
    }
    auto& state = kept();
    if (state.watches > 0 && state.valid && state.connection == connection) {
        return state.layout;
    }
    state.layout = readLayout(connection);
    state.connection = connection;
    state.valid = true;
    return state.layout;
}

void holdX11MonitorLayout(bool held) {
    kept().watches += held ? 1 : -1;
    forgetX11MonitorLayout();
}

void forgetX11MonitorLayout() {
    kept().valid = false;
}

} // namespace tarvello::platform

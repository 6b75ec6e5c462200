#include "platform/x11/X11WindowReader.h"

#include "platform/core/Log.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PropertyValues.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tarvello::platform {

namespace {

// Longest reads in 32-bit units: a title of 16 KB, a list of 65,536 windows, an icon of 1 MB.
constexpr std::uint32_t textLength = 4096;
constexpr std::uint32_t listLength = 65536;
constexpr std::uint32_t iconLength = 262144;
// Larger decorations or shadows are not believed.
constexpr std::uint32_t maximumExtent = 4096;
constexpr std::uint32_t preferredIconSize = 64;

struct PropertyRead {
    bool asked = false;
    xcb_get_property_cookie_t cookie{};
};

std::string hex(xcb_window_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

std::string localHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

X11RawProperty rawOf(const xcb_get_property_reply_t* reply) {
    if (!reply) {
        return {};
    }
    auto* value = static_cast<const std::uint8_t*>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
    auto length = xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(reply));
    return {reply->type, reply->format,
            std::span<const std::uint8_t>(value, static_cast<std::size_t>(std::max(length, 0))),
            reply->bytes_after};
}

void logProblem(xcb_window_t window, const char* property, const std::string& problem) {
    if (!problem.empty()) {
        Log::component("X11",
                       "window " + hex(window) + ": " + property + " ignored, it holds " + problem);
    }
}

bool hasAtom(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

std::optional<X11Extents> extentsOf(const std::optional<std::vector<std::uint32_t>>& values,
                                    std::string& problem) {
    if (!values) {
        return std::nullopt;
    }
    const auto& v = *values;
    if (std::any_of(v.begin(), v.begin() + 4, [](auto value) { return value > maximumExtent; })) {
        problem = "extents beyond " + std::to_string(maximumExtent) + " pixels";
        return std::nullopt;
    }
    return X11Extents{v[0], v[1], v[2], v[3]};
}

} // namespace

struct X11WindowReader::Pending {
    struct Window {
        unsigned fields = 0;
        PropertyRead netName, name, state, desktop, pid, wmClass, machine, windowType, transient,
            frameExtents, gtkExtents, strut, protocols, icon;
        bool listenAsked = false;
        xcb_void_cookie_t listen{};
        bool geometryAsked = false;
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t position{};
    };
    std::map<xcb_window_t, Window> windows;
};

X11WindowReader::X11WindowReader(X11Connection& connection)
    : connection_(connection), hostName_(localHostName()) {}

std::optional<X11RootState> X11WindowReader::readRoot() {
    auto* xcb = connection_.xcb();
    auto& ewmh = connection_.ewmh();
    auto root = connection_.root();
    auto ask = [&](xcb_atom_t atom, xcb_atom_t type, std::uint32_t length) {
        return xcb_get_property(xcb, 0, root, atom, type, 0, length);
    };
    auto stackingCookie = ask(ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, listLength);
    auto clientsCookie = ask(ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, listLength);
    auto countCookie = ask(ewmh._NET_NUMBER_OF_DESKTOPS, XCB_ATOM_CARDINAL, 1);
    auto currentCookie = ask(ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    auto namesCookie = ask(ewmh._NET_DESKTOP_NAMES, XCB_GET_PROPERTY_TYPE_ANY, textLength);
    auto activeCookie = ask(ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    activeWindowReadSequence_ = activeCookie.sequence;
    auto sizeCookie = xcb_get_geometry(xcb, root);
    auto take = [&](xcb_get_property_cookie_t cookie) {
        return takeReply(xcb_get_property_reply(xcb, cookie, nullptr));
    };
    auto stacking = take(stackingCookie);
    auto clients = take(clientsCookie);
    auto count = take(countCookie);
    auto current = take(currentCookie);
    auto names = take(namesCookie);
    auto active = take(activeCookie);
    auto size = takeReply(xcb_get_geometry_reply(xcb, sizeCookie, nullptr));
    if (connection_.hasError() || !size) {
        return std::nullopt;
    }
    X11RootState state;
    state.width = size->width;
    state.height = size->height;
    std::string problem;
    auto list = decodeValues(rawOf(stacking.get()), XCB_ATOM_WINDOW, 0, problem);
    logProblem(root, "_NET_CLIENT_LIST_STACKING", problem);
    if (!list) {
        problem.clear();
        list = decodeValues(rawOf(clients.get()), XCB_ATOM_WINDOW, 0, problem);
        logProblem(root, "_NET_CLIENT_LIST", problem);
    }
    if (list) {
        state.stacking.assign(list->begin(), list->end());
    }
    problem.clear();
    if (auto values = decodeValues(rawOf(count.get()), XCB_ATOM_CARDINAL, 1, problem);
        values && values->front() >= 1) {
        state.desktopCount = values->front();
    }
    logProblem(root, "_NET_NUMBER_OF_DESKTOPS", problem);
    problem.clear();
    if (auto values = decodeValues(rawOf(current.get()), XCB_ATOM_CARDINAL, 1, problem)) {
        state.currentDesktop = values->front();
    }
    logProblem(root, "_NET_CURRENT_DESKTOP", problem);
    problem.clear();
    X11TextTypes types{ewmh.UTF8_STRING, connection_.atoms().compoundText};
    if (auto list = decodeTextList(rawOf(names.get()), types, problem)) {
        state.desktopNames = std::move(*list);
    }
    logProblem(root, "_NET_DESKTOP_NAMES", problem);
    problem.clear();
    if (auto values = decodeValues(rawOf(active.get()), XCB_ATOM_WINDOW, 1, problem)) {
        state.activeWindow = values->front();
    }
    logProblem(root, "_NET_ACTIVE_WINDOW", problem);
    return state;
}

std::optional<xcb_window_t> X11WindowReader::readActiveWindow() {
    auto* xcb = connection_.xcb();
    auto cookie = xcb_get_property(xcb, 0, connection_.root(),
                                   connection_.ewmh()._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 0, 1);
    activeWindowReadSequence_ = cookie.sequence;
    auto reply = takeReply(xcb_get_property_reply(xcb, cookie, nullptr));
    if (connection_.hasError()) {
        return std::nullopt;
    }
    std::string problem;
    auto values = decodeValues(rawOf(reply.get()), XCB_ATOM_WINDOW, 1, problem);
    logProblem(connection_.root(), "_NET_ACTIVE_WINDOW", problem);
    return values ? xcb_window_t(values->front()) : xcb_window_t(XCB_WINDOW_NONE);
}

unsigned X11WindowReader::fieldOfProperty(xcb_atom_t atom) const {
    const auto& ewmh = connection_.ewmh();
    if (atom == ewmh._NET_WM_NAME || atom == XCB_ATOM_WM_NAME) {
        return X11Field::title;
    }
    if (atom == ewmh._NET_WM_STATE) {
        return X11Field::state;
    }
    if (atom == ewmh._NET_WM_DESKTOP) {
        return X11Field::desktop;
    }
    if (atom == ewmh._NET_WM_PID || atom == XCB_ATOM_WM_CLASS ||
        atom == XCB_ATOM_WM_CLIENT_MACHINE) {
        return X11Field::identity;
    }
    if (atom == ewmh._NET_WM_WINDOW_TYPE || atom == XCB_ATOM_WM_TRANSIENT_FOR) {
        return X11Field::type;
    }
    if (atom == ewmh._NET_FRAME_EXTENTS || atom == connection_.atoms().gtkFrameExtents) {
        return X11Field::extents;
    }
    if (atom == ewmh._NET_WM_STRUT_PARTIAL || atom == ewmh._NET_WM_STRUT) {
        return X11Field::strut;
    }
    if (atom == connection_.atoms().wmProtocols) {
        return X11Field::protocols;
    }
    if (atom == ewmh._NET_WM_ICON) {
        return X11Field::icon;
    }
    return 0;
}

void X11WindowReader::request(Pending& pending, xcb_window_t window, unsigned fields) {
    auto* xcb = connection_.xcb();
    const auto& ewmh = connection_.ewmh();
    auto& read = pending.windows[window];
    read.fields = fields;
    if (fields == X11Field::all) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        read.listenAsked = true;
        read.listen = xcb_change_window_attributes_checked(xcb, window, XCB_CW_EVENT_MASK, &mask);
    }
    auto ask = [&](PropertyRead& into, xcb_atom_t atom, xcb_atom_t type, std::uint32_t length) {
        into.asked = true;
        into.cookie = xcb_get_property(xcb, 0, window, atom, type, 0, length);
    };
    constexpr auto any = XCB_GET_PROPERTY_TYPE_ANY;
    if (fields & X11Field::title) {
        ask(read.netName, ewmh._NET_WM_NAME, any, textLength);
        ask(read.name, XCB_ATOM_WM_NAME, any, textLength);
    }
    if (fields & X11Field::state) {
        ask(read.state, ewmh._NET_WM_STATE, any, 64);
    }
    if (fields & X11Field::desktop) {
        ask(read.desktop, ewmh._NET_WM_DESKTOP, any, 1);
    }
    if (fields & X11Field::identity) {
        ask(read.pid, ewmh._NET_WM_PID, any, 1);
        ask(read.wmClass, XCB_ATOM_WM_CLASS, any, textLength);
        ask(read.machine, XCB_ATOM_WM_CLIENT_MACHINE, any, 256);
    }
    if (fields & X11Field::type) {
        ask(read.windowType, ewmh._NET_WM_WINDOW_TYPE, any, 64);
        ask(read.transient, XCB_ATOM_WM_TRANSIENT_FOR, any, 1);
    }
    if (fields & X11Field::extents) {
        ask(read.frameExtents, ewmh._NET_FRAME_EXTENTS, any, 4);
        ask(read.gtkExtents, connection_.atoms().gtkFrameExtents, any, 4);
    }
    if (fields & X11Field::strut) {
        ask(read.strut, ewmh._NET_WM_STRUT_PARTIAL, any, 12);
    }
    if (fields & X11Field::protocols) {
        ask(read.protocols, connection_.atoms().wmProtocols, any, 64);
    }
    if (fields & X11Field::icon) {
        ask(read.icon, ewmh._NET_WM_ICON, any, iconLength);
    }
    if (fields & X11Field::geometry) {
        read.geometryAsked = true;
        read.geometry = xcb_get_geometry(xcb, window);
        read.position = xcb_translate_coordinates(xcb, window, connection_.root(), 0, 0);
    }
}

std::vector<xcb_window_t>
X11WindowReader::readWindows(const std::map<xcb_window_t, unsigned>& fields,
                             std::map<xcb_window_t, X11ClientWindow>& windows) {
    Pending pending;
    for (const auto& [window, asked] : fields) {
        if (asked) {
            request(pending, window, asked);
        }
    }
    std::vector<xcb_window_t> vanished;
    for (auto& [id, read] : pending.windows) {
        auto& window = windows[id];
        window.id = id;
        if (!collect(pending, window)) {
            windows.erase(id);
            vanished.push_back(id);
        }
    }
    return vanished;
}

bool X11WindowReader::collect(Pending& pending, X11ClientWindow& window) {
    auto* xcb = connection_.xcb();
    const auto& ewmh = connection_.ewmh();
    auto& read = pending.windows.at(window.id);
    bool gone = false;
    // Every asked reply is taken, even once the window is known to be gone.
    auto take = [&](PropertyRead& property) -> X11Reply<xcb_get_property_reply_t> {
        if (!property.asked) {
            return takeReply<xcb_get_property_reply_t>(nullptr);
        }
        xcb_generic_error_t* error = nullptr;
        auto reply = takeReply(xcb_get_property_reply(xcb, property.cookie, &error));
        if (error) {
            gone |= error->error_code == XCB_WINDOW;
            std::free(error);
        }
        return reply;
    };
    if (read.listenAsked) {
        if (auto* error = xcb_request_check(xcb, read.listen)) {
            gone = true;
            std::free(error);
        }
    }
    auto netName = take(read.netName);
    auto name = take(read.name);
    auto state = take(read.state);
    auto desktop = take(read.desktop);
    auto pid = take(read.pid);
    auto wmClass = take(read.wmClass);
    auto machine = take(read.machine);
    auto windowType = take(read.windowType);
    auto transient = take(read.transient);
    auto frameExtents = take(read.frameExtents);
    auto gtkExtents = take(read.gtkExtents);
    auto strut = take(read.strut);
    auto protocols = take(read.protocols);
    auto icon = take(read.icon);
    X11Reply<xcb_get_geometry_reply_t> geometry(nullptr, &std::free);
    X11Reply<xcb_translate_coordinates_reply_t> position(nullptr, &std::free);
    if (read.geometryAsked) {
        geometry = takeReply(xcb_get_geometry_reply(xcb, read.geometry, nullptr));
        position = takeReply(xcb_translate_coordinates_reply(xcb, read.position, nullptr));
        gone |= !geometry || !position;
    }
    if (gone || connection_.hasError()) {
        return false;
    }
    X11TextTypes types{ewmh.UTF8_STRING, connection_.atoms().compoundText};
    std::string problem;
    auto note = [&](const char* property) {
        logProblem(window.id, property, problem);
        problem.clear();
    };
    if (read.fields & X11Field::title) {
        auto title = decodeText(rawOf(netName.get()), types, problem);
        note("_NET_WM_NAME");
        if (!title) {
            title = decodeText(rawOf(name.get()), types, problem);
            note("WM_NAME");
        }
        window.title = std::move(title);
    }
    if (read.fields & X11Field::state) {
        auto atoms = decodeValues(rawOf(state.get()), XCB_ATOM_ATOM, 0, problem)
                         .value_or(std::vector<std::uint32_t>{});
        note("_NET_WM_STATE");
        window.hidden = hasAtom(atoms, ewmh._NET_WM_STATE_HIDDEN);
        window.maximizedVertically = hasAtom(atoms, ewmh._NET_WM_STATE_MAXIMIZED_VERT);
        window.maximizedHorizontally = hasAtom(atoms, ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
        window.fullScreen = hasAtom(atoms, ewmh._NET_WM_STATE_FULLSCREEN);
        window.skipTaskbar = hasAtom(atoms, ewmh._NET_WM_STATE_SKIP_TASKBAR);
    }
    if (read.fields & X11Field::desktop) {
        auto values = decodeValues(rawOf(desktop.get()), XCB_ATOM_CARDINAL, 1, problem);
        note("_NET_WM_DESKTOP");
        window.desktop = values ? std::optional(values->front()) : std::nullopt;
    }
    if (read.fields & X11Field::identity) {
        auto machineName = decodeText(rawOf(machine.get()), types, problem);
        note("WM_CLIENT_MACHINE");
        auto values = decodeValues(rawOf(pid.get()), XCB_ATOM_CARDINAL, 1, problem);
        note("_NET_WM_PID");
        // A process number means something only on the machine that runs the client.
        bool local = !machineName || machineName->empty() || *machineName == hostName_;
        window.processIdentifier.reset();
        if (values && local && values->front() >= 1 && values->front() <= 0x7FFFFFFF) {
            window.processIdentifier = static_cast<std::int32_t>(values->front());
        }
        auto names = decodeClass(rawOf(wmClass.get()), problem);
        note("WM_CLASS");
        window.instanceName = names ? names->first : std::string();
        window.className = names ? names->second : std::string();
    }
    if (read.fields & X11Field::type) {
        auto atoms = decodeValues(rawOf(windowType.get()), XCB_ATOM_ATOM, 0, problem)
                         .value_or(std::vector<std::uint32_t>{});
        note("_NET_WM_WINDOW_TYPE");
        auto owner = decodeValues(rawOf(transient.get()), XCB_ATOM_WINDOW, 1, problem);
        note("WM_TRANSIENT_FOR");
        window.transientFor = owner ? owner->front() : xcb_window_t(XCB_WINDOW_NONE);
        const std::pair<xcb_atom_t, X11WindowType> known[] = {
            {ewmh._NET_WM_WINDOW_TYPE_NORMAL, X11WindowType::normal},
            {ewmh._NET_WM_WINDOW_TYPE_DIALOG, X11WindowType::dialog},
            {ewmh._NET_WM_WINDOW_TYPE_UTILITY, X11WindowType::utility},
            {ewmh._NET_WM_WINDOW_TYPE_TOOLBAR, X11WindowType::toolbar},
            {ewmh._NET_WM_WINDOW_TYPE_MENU, X11WindowType::menu},
            {ewmh._NET_WM_WINDOW_TYPE_SPLASH, X11WindowType::splash},
            {ewmh._NET_WM_WINDOW_TYPE_DOCK, X11WindowType::dock},
            {ewmh._NET_WM_WINDOW_TYPE_DESKTOP, X11WindowType::desktop}};
        // The first type the list names that is known; none listed: a transient window is a
        // dialog, any other a normal one.
        window.type = window.transientFor ? X11WindowType::dialog : X11WindowType::normal;
        auto first = std::find_if(atoms.begin(), atoms.end(), [&](std::uint32_t atom) {
            return std::any_of(std::begin(known), std::end(known),
                               [&](const auto& entry) { return entry.first == atom; });
        });
        if (first != atoms.end()) {
            window.type = std::find_if(std::begin(known), std::end(known), [&](const auto& entry) {
                              return entry.first == *first;
                          })->second;
        } else if (!atoms.empty()) {
            window.type = X11WindowType::other;
        }
    }
    if (read.fields & X11Field::extents) {
        window.frameExtents =
            extentsOf(decodeValues(rawOf(frameExtents.get()), XCB_ATOM_CARDINAL, 4, problem),
                      problem)
                .value_or(X11Extents{});
        note("_NET_FRAME_EXTENTS");
        window.gtkFrameExtents =
            extentsOf(decodeValues(rawOf(gtkExtents.get()), XCB_ATOM_CARDINAL, 4, problem), problem)
                .value_or(X11Extents{});
        note("_GTK_FRAME_EXTENTS");
    }
    if (read.fields & X11Field::strut) {
        auto values = decodeValues(rawOf(strut.get()), XCB_ATOM_CARDINAL, 12, problem);
        note("_NET_WM_STRUT_PARTIAL");
        window.strut.reset();
        if (values) {
            X11Strut reserved{};
            std::copy_n(values->begin(), 12, reserved.begin());
            window.strut = reserved;
        }
    }
    if (read.fields & X11Field::protocols) {
        auto atoms = decodeValues(rawOf(protocols.get()), XCB_ATOM_ATOM, 0, problem)
                         .value_or(std::vector<std::uint32_t>{});
        note("WM_PROTOCOLS");
        window.acceptsDelete = hasAtom(atoms, connection_.atoms().wmDeleteWindow);
    }
    if (read.fields & X11Field::icon) {
        window.icon = decodeIcon(rawOf(icon.get()), preferredIconSize, problem);
        note("_NET_WM_ICON");
    }
    if (geometry && position) {
        window.geometry = {double(position->dst_x), double(position->dst_y),
                           double(geometry->width), double(geometry->height)};
        // A shadow wider than the window is not one.
        const auto& shadow = window.gtkFrameExtents;
        if (shadow.left + shadow.right >= geometry->width ||
            shadow.top + shadow.bottom >= geometry->height) {
            window.gtkFrameExtents = {};
        }
    }
    return true;
}

} // namespace tarvello::platform

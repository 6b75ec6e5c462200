#include "platform/x11/X11WindowReader.h"

#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PropertyValues.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace tarvello::platform {

namespace {

// Longest reads in 32-bit units: a list of 65,536 windows, desktop names of 16 KB.
constexpr std::uint32_t listLength = 65536;
constexpr std::uint32_t textLength = 4096;
// Larger decorations or shadows are not believed.
constexpr std::uint32_t maximumExtent = 4096;
constexpr std::uint32_t preferredIconSize = 64;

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

X11WindowReader::X11WindowReader(X11Connection& connection)
    : connection_(connection), hostName_(localHostName()),
      ownProcess_(ProcessInfo::current().processIdentifier()),
      clientMask_(xcb_get_setup(connection.xcb())->resource_id_mask) {}

// Any client may write this process's number into _NET_WM_PID. The program's windows are the
// ones its toolkit reports, and any other window its toolkit's connection made: the server
// hands each client numbers from a range of its own.
std::optional<X11RootState> X11WindowReader::readRoot() {
    auto* xcb = connection_.xcb();
    auto& ewmh = connection_.ewmh();
    auto root = connection_.root();
    auto ask = [&](xcb_atom_t atom, xcb_atom_t type, std::uint32_t offset, std::uint32_t length) {
        return xcb_get_property(xcb, 0, root, atom, type, offset, length);
    };
    auto stackingCookie = ask(ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 0, listLength);
    auto clientsCookie = ask(ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, listLength);
    auto countCookie = ask(ewmh._NET_NUMBER_OF_DESKTOPS, XCB_ATOM_CARDINAL, 0, 1);
    auto currentCookie = ask(ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
    auto namesCookie = ask(ewmh._NET_DESKTOP_NAMES, XCB_GET_PROPERTY_TYPE_ANY, 0, textLength);
    auto activeCookie = ask(ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 0, 1);
    activeWindowReadSequence_ = activeCookie.sequence;
    auto sizeCookie = xcb_get_geometry(xcb, root);
    auto take = [&](xcb_get_property_cookie_t cookie) {
        return takeReply(xcb_get_property_reply(xcb, cookie, nullptr));
    };
    auto stacking = take(stackingCookie);
    auto clients = take(clientsCookie);
    // A list longer than one read ends with its topmost windows, those kept: they are read
    // again from where they begin.
    auto readTopmost = [&](auto& reply, xcb_atom_t atom) -> std::uint32_t {
        if (!reply || reply->bytes_after == 0 || reply->format != 32) {
            return 0;
        }
        auto held = (std::uint32_t(std::max(xcb_get_property_value_length(reply.get()), 0)) +
                     reply->bytes_after) /
                    4;
        auto skipped = held - std::uint32_t(x11MostWindows);
        auto again = take(ask(atom, XCB_ATOM_WINDOW, skipped, std::uint32_t(x11MostWindows)));
        if (!again || again->type != reply->type || again->format != 32) {
            return 0;
        }
        reply = std::move(again);
        return skipped * 4;
    };
    auto stackingSkipped = readTopmost(stacking, ewmh._NET_CLIENT_LIST_STACKING);
    auto clientsSkipped = readTopmost(clients, ewmh._NET_CLIENT_LIST);
    auto count = take(countCookie);
    auto current = take(currentCookie);
    auto names = take(namesCookie);
    auto active = take(activeCookie);
    auto size = takeReply(xcb_get_geometry_reply(xcb, sizeCookie, nullptr));
    if (connection_.hasError() || !size) {
        return std::nullopt;
    }
    std::vector<std::string> problems;
    X11TextTypes types{ewmh.UTF8_STRING, connection_.atoms().compoundText};
    X11RootProperties properties{rawPropertyOf(stacking.get()), rawPropertyOf(clients.get()),
                                 rawPropertyOf(count.get()),    rawPropertyOf(current.get()),
                                 rawPropertyOf(names.get()),    rawPropertyOf(active.get())};
    properties.stacking.bytesBefore = stackingSkipped;
    properties.clients.bytesBefore = clientsSkipped;
    auto state = decodeRootProperties(properties, types, problems);
    state.width = size->width;
    state.height = size->height;
    // The root is read again on every change of it, the active window's too: a value that
    // stays wrong is told once.
    std::set<std::string> told(problems.begin(), problems.end());
    for (const auto& problem : told) {
        if (!rootProblems_.count(problem)) {
            Log::component("X11", "window " + hex(root) + ": " + problem);
        }
    }
    rootProblems_ = std::move(told);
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
    auto values = decodeValues(rawPropertyOf(reply.get()), XCB_ATOM_WINDOW, 1, problem);
    logProblem(connection_.root(), "_NET_ACTIVE_WINDOW", problem);
    return values ? xcb_window_t(values->front()) : xcb_window_t(XCB_WINDOW_NONE);
}

unsigned X11WindowReader::fieldOfProperty(xcb_atom_t atom) const {
    const auto atoms = x11PropertyAtoms(connection_);
    for (std::size_t property = 0; property < atoms.size(); ++property) {
        if (atoms[property] == atom) {
            return x11FieldOf(X11Property(property));
        }
    }
    // Not read, but its change may stand for one of the partial strut.
    return atom == connection_.ewmh()._NET_WM_STRUT ? X11Field::strut : 0;
}

std::vector<xcb_window_t>
X11WindowReader::readWindows(const std::map<xcb_window_t, unsigned>& fields,
                             std::map<xcb_window_t, X11ClientWindow>& windows) {
    X11WindowRead read(connection_, fields);
    while (read.send()) {
        read.collect();
    }
    std::vector<xcb_window_t> vanished;
    for (const auto& answers : read.answers()) {
        if (answers.gone || connection_.hasError()) {
            windows.erase(answers.id);
            vanished.push_back(answers.id);
            continue;
        }
        auto& window = windows[answers.id];
        window.id = answers.id;
        decode(answers, window);
    }
    return vanished;
}

void X11WindowReader::decode(const X11WindowAnswers& answers, X11ClientWindow& window) const {
    const auto& ewmh = connection_.ewmh();
    const auto& fields = answers.fields;
    X11TextTypes types{ewmh.UTF8_STRING, connection_.atoms().compoundText};
    std::string problem;
    auto note = [&](const char* property) {
        logProblem(window.id, property, problem);
        problem.clear();
    };
    if (fields & X11Field::title) {
        auto title = decodeText(answers[X11Property::netName], types, problem);
        note("_NET_WM_NAME");
        if (!title) {
            title = decodeText(answers[X11Property::name], types, problem);
            note("WM_NAME");
        }
        window.title = std::move(title);
    }
    if (fields & X11Field::state) {
        auto atoms = decodeValues(answers[X11Property::state], XCB_ATOM_ATOM, 0, problem)
                         .value_or(std::vector<std::uint32_t>{});
        note("_NET_WM_STATE");
        window.hidden = hasAtom(atoms, ewmh._NET_WM_STATE_HIDDEN);
        window.maximizedVertically = hasAtom(atoms, ewmh._NET_WM_STATE_MAXIMIZED_VERT);
        window.maximizedHorizontally = hasAtom(atoms, ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
        window.fullScreen = hasAtom(atoms, ewmh._NET_WM_STATE_FULLSCREEN);
        window.skipTaskbar = hasAtom(atoms, ewmh._NET_WM_STATE_SKIP_TASKBAR);
    }
    if (fields & X11Field::desktop) {
        auto values = decodeValues(answers[X11Property::desktop], XCB_ATOM_CARDINAL, 1, problem);
        note("_NET_WM_DESKTOP");
        window.desktop = values ? std::optional(values->front()) : std::nullopt;
    }
    if (fields & X11Field::identity) {
        auto machineName = decodeText(answers[X11Property::machine], types, problem);
        note("WM_CLIENT_MACHINE");
        auto values = decodeValues(answers[X11Property::pid], XCB_ATOM_CARDINAL, 1, problem);
        note("_NET_WM_PID");
        // A process number means something only on the machine that runs the client.
        bool local = !machineName || machineName->empty() || *machineName == hostName_;
        window.processIdentifier.reset();
        if (values && local && values->front() >= 1 && values->front() <= 0x7FFFFFFF) {
            window.processIdentifier = static_cast<std::int32_t>(values->front());
        }
        if (window.processIdentifier == ownProcess_ &&
            !OwnWindowRegistry::shared().madeByOwnClient(window.id, clientMask_)) {
            Log::component("X11", "window " + hex(window.id) +
                                      ": _NET_WM_PID names this program, which never made it");
            window.processIdentifier.reset();
        }
        auto names = decodeClass(answers[X11Property::wmClass], problem);
        note("WM_CLASS");
        window.instanceName = names ? names->first : std::string();
        window.className = names ? names->second : std::string();
    }
    if (fields & X11Field::type) {
        auto atoms = decodeValues(answers[X11Property::windowType], XCB_ATOM_ATOM, 0, problem)
                         .value_or(std::vector<std::uint32_t>{});
        note("_NET_WM_WINDOW_TYPE");
        auto owner = decodeValues(answers[X11Property::transient], XCB_ATOM_WINDOW, 1, problem);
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
    if (fields & X11Field::extents) {
        window.frameExtents = extentsOf(decodeValues(answers[X11Property::frameExtents],
                                                     XCB_ATOM_CARDINAL, 4, problem),
                                        problem)
                                  .value_or(X11Extents{});
        note("_NET_FRAME_EXTENTS");
        window.gtkFrameExtents =
            extentsOf(decodeValues(answers[X11Property::gtkExtents], XCB_ATOM_CARDINAL, 4, problem),
                      problem)
                .value_or(X11Extents{});
        note("_GTK_FRAME_EXTENTS");
    }
    if (fields & X11Field::strut) {
        auto values = decodeValues(answers[X11Property::strut], XCB_ATOM_CARDINAL, 12, problem);
        note("_NET_WM_STRUT_PARTIAL");
        window.strut.reset();
        if (values) {
            X11Strut reserved{};
            std::copy_n(values->begin(), 12, reserved.begin());
            window.strut = reserved;
        }
    }
    if (fields & X11Field::protocols) {
        auto atoms = decodeValues(answers[X11Property::protocols], XCB_ATOM_ATOM, 0, problem)
                         .value_or(std::vector<std::uint32_t>{});
        note("WM_PROTOCOLS");
        window.acceptsDelete = hasAtom(atoms, connection_.atoms().wmDeleteWindow);
    }
    if (fields & X11Field::icon) {
        window.icon = decodeIcon(answers[X11Property::icon], preferredIconSize, problem);
        note("_NET_WM_ICON");
    }
    if (const auto* geometry = answers.geometry.get(); geometry && answers.position) {
        window.geometry = {double(answers.position->dst_x), double(answers.position->dst_y),
                           double(geometry->width), double(geometry->height)};
        // A shadow wider than the window is not one.
        const auto& shadow = window.gtkFrameExtents;
        if (shadow.left + shadow.right >= geometry->width ||
            shadow.top + shadow.bottom >= geometry->height) {
            window.gtkFrameExtents = {};
        }
    }
}

} // namespace tarvello::platform

#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PropertyValues.h"

#include <xcb/xcb.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tarvello::platform {

// What to read of a client window, as bits.
namespace X11Field {
inline constexpr unsigned title = 1u << 0;
inline constexpr unsigned state = 1u << 1;
inline constexpr unsigned desktop = 1u << 2;
inline constexpr unsigned identity = 1u << 3; // _NET_WM_PID, WM_CLASS, WM_CLIENT_MACHINE
inline constexpr unsigned type = 1u << 4;     // _NET_WM_WINDOW_TYPE, WM_TRANSIENT_FOR
inline constexpr unsigned extents = 1u << 5;  // _NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS
inline constexpr unsigned strut = 1u << 6;
inline constexpr unsigned geometry = 1u << 7;
inline constexpr unsigned protocols = 1u << 8;
inline constexpr unsigned icon = 1u << 9;
// Everything but the icon, which is read only where no desktop entry gives one.
inline constexpr unsigned all = (1u << 9) - 1;
} // namespace X11Field

// The client-window properties a read may ask for.
enum class X11Property : std::uint8_t {
    netName,
    name,
    state,
    desktop,
    pid,
    wmClass,
    machine,
    windowType,
    transient,
    frameExtents,
    gtkExtents,
    strut,
    protocols,
    icon,
};
inline constexpr std::size_t x11PropertyCount = 14;

// The atom of each X11Property on this connection, in its order.
std::array<xcb_atom_t, x11PropertyCount> x11PropertyAtoms(X11Connection& connection);
// The X11Field a property is read for.
unsigned x11FieldOf(X11Property property);

// What the server answered of one window.
struct X11WindowAnswers {
    xcb_window_t id = XCB_WINDOW_NONE;
    unsigned fields = 0;
    // None where the window lacks the property or it was not asked for.
    std::array<X11Reply<xcb_get_property_reply_t>, x11PropertyCount> properties;
    X11Reply<xcb_get_geometry_reply_t> geometry;
    X11Reply<xcb_translate_coordinates_reply_t> position; // on the root
    // A request about it failed as the window was not there, or it could not be listened to.
    bool gone = false;

    X11RawProperty operator[](X11Property property) const {
        return rawPropertyOf(properties[std::size_t(property)].get());
    }
};

// One read of client windows, in rounds. A round sends all its requests before it reads the first
// answer, and asks only what the answers before it call for: a read of every field lists the
// window's properties first and then reads the ones it has; WM_NAME is read only where
// _NET_WM_NAME gives no title. Each answer costs the client kernel work, so a property that is
// not there is better not asked for, and a round of many answers is read only once the server
// has handled all of it (X11Connection::waitUntilHandled).
class X11WindowRead final {
public:
    // `fields` are X11Field bits for each window; a window asked nothing is left out.
    X11WindowRead(X11Connection& connection, const std::map<xcb_window_t, unsigned>& fields);
    ~X11WindowRead();
    X11WindowRead(const X11WindowRead&) = delete;
    X11WindowRead& operator=(const X11WindowRead&) = delete;

    // Sends the next round; false once nothing is left to ask.
    bool send();
    // Takes every answer of the round sent, also those of windows found gone.
    void collect();
    // Each window asked, in the order of their numbers.
    std::vector<X11WindowAnswers>& answers() { return answers_; }

private:
    struct InFlight;
    void start(X11WindowAnswers& answers, InFlight& flight);
    std::bitset<x11PropertyCount> nextProperties(const X11WindowAnswers& answers,
                                                 InFlight& flight) const;
    void collectList(X11WindowAnswers& answers, InFlight& flight);

    X11Connection& connection_;
    X11TextTypes textTypes_;
    std::array<xcb_atom_t, x11PropertyCount> atoms_{};
    std::vector<X11WindowAnswers> answers_;
    std::vector<InFlight> inFlight_;
};

} // namespace tarvello::platform

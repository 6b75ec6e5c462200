#include "platform/x11/X11WindowRead.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarvello::platform {

namespace {

// Longest reads in 32-bit units: a title of 16 KB, an icon of 1 MB.
constexpr std::uint32_t longestText = 4096;
constexpr std::uint32_t longestIcon = 262144;

struct PropertySpec {
    unsigned field;
    std::uint32_t length;
};

static_assert(std::size_t(X11Property::icon) + 1 == x11PropertyCount);

// In the order of X11Property.
constexpr std::array<PropertySpec, x11PropertyCount> propertySpecs{{
    {X11Field::title, longestText},    // _NET_WM_NAME
    {X11Field::title, longestText},    // WM_NAME
    {X11Field::state, 64},             // _NET_WM_STATE
    {X11Field::desktop, 1},            // _NET_WM_DESKTOP
    {X11Field::identity, 1},           // _NET_WM_PID
    {X11Field::identity, longestText}, // WM_CLASS
    {X11Field::identity, 256},         // WM_CLIENT_MACHINE
    {X11Field::type, 64},              // _NET_WM_WINDOW_TYPE
    {X11Field::type, 1},               // WM_TRANSIENT_FOR
    {X11Field::extents, 4},            // _NET_FRAME_EXTENTS
    {X11Field::extents, 4},            // _GTK_FRAME_EXTENTS
    {X11Field::strut, 12},             // _NET_WM_STRUT_PARTIAL
    {X11Field::protocols, 64},         // WM_PROTOCOLS
    {X11Field::icon, longestIcon},     // _NET_WM_ICON
}};

// Fewer answers fit the client's socket as pieces of their own: waiting for the server to
// handle them all before reading the first would save nothing.
constexpr std::size_t batchedAnswers = 256;

constexpr auto netNameIndex = std::size_t(X11Property::netName);
constexpr auto iconIndex = std::size_t(X11Property::icon);
constexpr auto nameIndex = std::size_t(X11Property::name);

// Frees the error; true when it says the window is not there.
bool saysGone(xcb_generic_error_t* error) {
    if (!error) {
        return false;
    }
    bool gone = error->error_code == XCB_WINDOW;
    std::free(error);
    return gone;
}

} // namespace

std::array<xcb_atom_t, x11PropertyCount> x11PropertyAtoms(X11Connection& connection) {
    const auto& ewmh = connection.ewmh();
    const auto& atoms = connection.atoms();
    return {ewmh._NET_WM_NAME,          XCB_ATOM_WM_NAME,         ewmh._NET_WM_STATE,
            ewmh._NET_WM_DESKTOP,       ewmh._NET_WM_PID,         XCB_ATOM_WM_CLASS,
            XCB_ATOM_WM_CLIENT_MACHINE, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_WM_TRANSIENT_FOR,
            ewmh._NET_FRAME_EXTENTS,    atoms.gtkFrameExtents,    ewmh._NET_WM_STRUT_PARTIAL,
            atoms.wmProtocols,          ewmh._NET_WM_ICON};
}

unsigned x11FieldOf(X11Property property) {
    return propertySpecs[std::size_t(property)].field;
}

struct X11WindowRead::InFlight {
    bool started = false;
    // Asks only for the properties the window lists.
    bool fromList = false;
    X11Reply<xcb_list_properties_reply_t> listed;
    std::bitset<x11PropertyCount> asked;   // in the round sent
    std::bitset<x11PropertyCount> settled; // answered, or known not to be there
    std::array<xcb_get_property_cookie_t, x11PropertyCount> cookies{};
    bool listenAsked = false;
    xcb_void_cookie_t listen{};
    bool listAsked = false;
    xcb_list_properties_cookie_t list{};
    bool geometryAsked = false;
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t position{};

    bool lists(xcb_atom_t atom) const {
        auto* atoms = xcb_list_properties_atoms(listed.get());
        auto* end = atoms + xcb_list_properties_atoms_length(listed.get());
        return std::find(atoms, end, atom) != end;
    }
};

X11WindowRead::X11WindowRead(X11Connection& connection,
                             const std::map<xcb_window_t, unsigned>& fields)
    : connection_(connection), atoms_(x11PropertyAtoms(connection)) {
    textTypes_ = {connection.ewmh().UTF8_STRING, connection.atoms().compoundText};
    answers_.reserve(fields.size());
    for (const auto& [window, asked] : fields) {
        if (asked) {
            answers_.emplace_back().id = window;
            answers_.back().fields = asked;
        }
    }
    inFlight_.resize(answers_.size());
}

X11WindowRead::~X11WindowRead() = default;

bool X11WindowRead::send() {
    if (connection_.hasError()) {
        return false;
    }
    auto* xcb = connection_.xcb();
    std::size_t asked = 0;
    bool icons = false;
    for (std::size_t index = 0; index < answers_.size(); ++index) {
        auto& answers = answers_[index];
        auto& flight = inFlight_[index];
        if (answers.gone) {
            continue;
        }
        if (!flight.started) {
            start(answers, flight);
        }
        flight.asked = nextProperties(answers, flight);
        for (std::size_t property = 0; property < x11PropertyCount; ++property) {
            if (flight.asked[property]) {
                flight.cookies[property] =
                    xcb_get_property(xcb, 0, answers.id, atoms_[property],
                                     XCB_GET_PROPERTY_TYPE_ANY, 0, propertySpecs[property].length);
            }
        }
        asked += flight.asked.count() + (flight.listAsked ? 1 : 0) + (flight.geometryAsked ? 2 : 0);
        icons |= flight.asked[iconIndex];
    }
    // Icons come in large pieces anyway, and held up they would weigh on the server.
    if (asked >= batchedAnswers && !icons) {
        connection_.waitUntilHandled();
    }
    return asked > 0;
}

void X11WindowRead::start(X11WindowAnswers& answers, InFlight& flight) {
    auto* xcb = connection_.xcb();
    flight.started = true;
    if ((answers.fields & X11Field::all) == X11Field::all) {
        // Listening comes first, so no change after the read goes unheard, the property list's
        // included.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        flight.listenAsked = true;
        flight.listen =
            xcb_change_window_attributes_checked(xcb, answers.id, XCB_CW_EVENT_MASK, &mask);
        flight.fromList = true;
        flight.listAsked = true;
        flight.list = xcb_list_properties(xcb, answers.id);
    }
    if (answers.fields & X11Field::geometry) {
        flight.geometryAsked = true;
        flight.geometry = xcb_get_geometry(xcb, answers.id);
        flight.position = xcb_translate_coordinates(xcb, answers.id, connection_.root(), 0, 0);
    }
}

std::bitset<x11PropertyCount> X11WindowRead::nextProperties(const X11WindowAnswers& answers,
                                                            InFlight& flight) const {
    std::bitset<x11PropertyCount> next;
    if (flight.fromList && !flight.listed) {
        return next;
    }
    // Settles a property the window does not list; true for one to ask for.
    auto ask = [&](std::size_t property) {
        if (flight.fromList && !flight.lists(atoms_[property])) {
            flight.settled.set(property);
            return false;
        }
        return true;
    };
    for (std::size_t property = 0; property < x11PropertyCount; ++property) {
        if (property != nameIndex && !flight.settled[property] &&
            (answers.fields & propertySpecs[property].field) && ask(property)) {
            next.set(property);
        }
    }
    // WM_NAME stands in for a _NET_WM_NAME that gives no title.
    if ((answers.fields & X11Field::title) && flight.settled[netNameIndex] &&
        !flight.settled[nameIndex] && !holdsText(answers[X11Property::netName], textTypes_) &&
        ask(nameIndex)) {
        next.set(nameIndex);
    }
    return next;
}

void X11WindowRead::collect() {
    auto* xcb = connection_.xcb();
    for (std::size_t index = 0; index < answers_.size(); ++index) {
        auto& answers = answers_[index];
        auto& flight = inFlight_[index];
        if (std::exchange(flight.listenAsked, false)) {
            if (auto* error = xcb_request_check(xcb, flight.listen)) {
                answers.gone = true;
                std::free(error);
            }
        }
        if (flight.listAsked) {
            collectList(answers, flight);
        }
        for (std::size_t property = 0; property < x11PropertyCount; ++property) {
            if (flight.asked[property]) {
                xcb_generic_error_t* error = nullptr;
                answers.properties[property] =
                    takeReply(xcb_get_property_reply(xcb, flight.cookies[property], &error));
                answers.gone |= saysGone(error);
                flight.settled.set(property);
            }
        }
        flight.asked.reset();
        if (std::exchange(flight.geometryAsked, false)) {
            answers.geometry = takeReply(xcb_get_geometry_reply(xcb, flight.geometry, nullptr));
            answers.position =
                takeReply(xcb_translate_coordinates_reply(xcb, flight.position, nullptr));
            answers.gone |= !answers.geometry || !answers.position;
        }
    }
}

void X11WindowRead::collectList(X11WindowAnswers& answers, InFlight& flight) {
    flight.listAsked = false;
    xcb_generic_error_t* error = nullptr;
    flight.listed = takeReply(xcb_list_properties_reply(connection_.xcb(), flight.list, &error));
    answers.gone |= saysGone(error);
    // Without a list every property is asked for.
    flight.fromList = flight.listed != nullptr;
}

} // namespace tarvello::platform

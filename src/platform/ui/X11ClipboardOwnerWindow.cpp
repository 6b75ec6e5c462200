#include "platform/ui/X11ClipboardOwnerWindow.h"

#include "platform/ui/X11Replies.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvello::platform {

namespace {

// The 32-bit values of a window property; empty when there are none.
std::vector<std::uint32_t> windowValues(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property, std::uint32_t longest) {
    auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, longest),
        nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) {
        return {};
    }
    std::vector<std::uint32_t> values(
        std::size_t(std::max(xcb_get_property_value_length(reply.get()), 0)) / 4);
    if (!values.empty()) {
        std::memcpy(values.data(), xcb_get_property_value(reply.get()), values.size() * 4);
    }
    return values;
}

// The listed window of the client that made `window`: the server hands each client window
// numbers from a range of its own. The list goes bottom to top.
std::optional<std::uint32_t> listedWindowOfClient(const std::vector<std::uint32_t>& listed,
                                                  xcb_window_t window, std::uint32_t clientMask) {
    if (std::find(listed.begin(), listed.end(), window) != listed.end()) {
        return window;
    }
    auto found = std::find_if(listed.rbegin(), listed.rend(), [&](std::uint32_t candidate) {
        return (candidate & ~clientMask) == (window & ~clientMask);
    });
    return found == listed.rend() ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<std::uint32_t> x11ClipboardOwnerWindow(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection)) {
        return std::nullopt;
    }
    const auto* setup = xcb_get_setup(connection);
    auto root = xcb_setup_roots_iterator(setup).data->root;
    auto clipboard = atomNamed(connection, "CLIPBOARD");
    auto owner = clipboard == XCB_ATOM_NONE ? std::nullopt : selectionOwner(connection, clipboard);
    if (!owner || *owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    auto listed =
        windowValues(connection, root, atomNamed(connection, "_NET_CLIENT_LIST_STACKING"), 65536);
    if (listed.empty()) {
        listed = windowValues(connection, root, atomNamed(connection, "_NET_CLIENT_LIST"), 65536);
    }
    if (auto found = listedWindowOfClient(listed, *owner, setup->resource_id_mask)) {
        return found;
    }
    auto leader = windowValues(connection, *owner, atomNamed(connection, "WM_CLIENT_LEADER"), 1);
    if (leader.empty() || leader.front() == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return listedWindowOfClient(listed, leader.front(), setup->resource_id_mask);
}

} // namespace tarvello::platform

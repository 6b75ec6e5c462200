#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

// A reply that xcb allocated, freed with it.
template <typename Reply>
using OwnedReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
OwnedReply<Reply> owned(Reply* reply) {
    return {reply, &std::free};
}

// XCB_ATOM_NONE when the server did not answer.
inline xcb_atom_t atomNamed(xcb_connection_t* connection, const std::string& name) {
    auto reply = owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The selection's owner (XCB_WINDOW_NONE for none); nothing when the server did not answer.
inline std::optional<xcb_window_t> selectionOwner(xcb_connection_t* connection,
                                                  xcb_atom_t selection) {
    auto reply = owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return reply->owner;
}

} // namespace tarvello::platform

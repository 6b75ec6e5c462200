#include "platform/ui/X11ProcessWindows.h"

#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/X11Replies.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace tarvello::platform {

namespace {

constexpr int levels = 3;
// A top level wider than this is not a frame: the walk stops there.
constexpr std::size_t mostWindowsOfALevel = 512;

bool namesProcess(const xcb_get_property_reply_t* property, std::uint32_t processIdentifier) {
    if (!property || xcb_get_property_value_length(property) != 4) {
        return false;
    }
    std::uint32_t process = 0;
    std::memcpy(&process, xcb_get_property_value(property), sizeof process);
    return process == processIdentifier;
}

} // namespace

bool holdsWindowOfProcess(xcb_connection_t* connection, xcb_atom_t processAtom,
                          xcb_window_t topLevel, std::uint32_t processIdentifier) {
    if (processAtom == XCB_NONE || topLevel == XCB_NONE) {
        return false;
    }
    const auto ownProcess = static_cast<std::uint32_t>(getpid());
    const auto clientMask = xcb_get_setup(connection)->resource_id_mask;
    std::vector<xcb_window_t> level{topLevel};
    for (int depth = 0; depth < levels && !level.empty(); ++depth) {
        std::vector<xcb_get_property_cookie_t> properties;
        std::vector<xcb_query_tree_cookie_t> trees;
        for (auto window : level) {
            properties.push_back(
                xcb_get_property(connection, 0, window, processAtom, XCB_ATOM_CARDINAL, 0, 1));
            trees.push_back(xcb_query_tree(connection, window));
        }
        // Any client may write this process's number into _NET_WM_PID: a window naming this
        // process counts only when this program's own client made it.
        bool holds = false;
        for (std::size_t index = 0; index < properties.size(); ++index) {
            auto property = owned(xcb_get_property_reply(connection, properties[index], nullptr));
            holds =
                holds || (namesProcess(property.get(), processIdentifier) &&
                          (processIdentifier != ownProcess ||
                           OwnWindowRegistry::shared().madeByOwnClient(level[index], clientMask)));
        }
        std::vector<xcb_window_t> next;
        for (auto cookie : trees) {
            // Every reply is taken, also once the answer is known.
            auto tree = owned(xcb_query_tree_reply(connection, cookie, nullptr));
            if (tree && !holds) {
                auto* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children,
                            children + xcb_query_tree_children_length(tree.get()));
            }
        }
        if (holds) {
            return true;
        }
        if (next.size() > mostWindowsOfALevel) {
            return false;
        }
        level = std::move(next);
    }
    return false;
}

} // namespace tarvello::platform

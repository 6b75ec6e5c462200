#include "platform/x11/X11PopupSurfaces.h"

#include "platform/x11/X11Connection.h"

namespace tarvello::platform {

std::vector<DesktopRect> x11PopupSurfaces(X11Connection& connection, int processIdentifier) {
    auto* xcb = connection.xcb();
    auto tree =
        takeReply(xcb_query_tree_reply(xcb, xcb_query_tree(xcb, connection.root()), nullptr));
    if (!tree) {
        return {};
    }
    auto* windows = xcb_query_tree_children(tree.get());
    auto count = std::size_t(xcb_query_tree_children_length(tree.get()));
    // Every request of a step is sent before the first answer is read.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (std::size_t index = 0; index < count; ++index) {
        attributes.push_back(xcb_get_window_attributes(xcb, windows[index]));
    }
    std::vector<xcb_window_t> shown;
    for (std::size_t index = 0; index < count; ++index) {
        auto reply = takeReply(xcb_get_window_attributes_reply(xcb, attributes[index], nullptr));
        if (reply && reply->override_redirect && reply->map_state == XCB_MAP_STATE_VIEWABLE) {
            shown.push_back(windows[index]);
        }
    }
    std::vector<xcb_get_property_cookie_t> owners;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (auto window : shown) {
        owners.push_back(xcb_get_property(xcb, 0, window, connection.ewmh()._NET_WM_PID,
                                          XCB_ATOM_CARDINAL, 0, 1));
        geometries.push_back(xcb_get_geometry(xcb, window));
    }
    std::vector<DesktopRect> surfaces;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        auto owner = takeReply(xcb_get_property_reply(xcb, owners[index], nullptr));
        auto geometry = takeReply(xcb_get_geometry_reply(xcb, geometries[index], nullptr));
        bool named = owner && owner->format == 32 &&
                     xcb_get_property_value_length(owner.get()) == 4 &&
                     *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) ==
                         std::uint32_t(processIdentifier);
        if (named && geometry) {
            surfaces.push_back({double(geometry->x), double(geometry->y), double(geometry->width),
                                double(geometry->height)});
        }
    }
    return surfaces;
}

} // namespace tarvello::platform

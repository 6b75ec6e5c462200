#include "platform/ui/X11ClipboardOwnerWindow.h"
#include "support/XvfbServer.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connect(const std::string& display) {
    return {xcb_connect(display.c_str(), nullptr), &xcb_disconnect};
}

xcb_atom_t atom(xcb_connection_t* x, const std::string& name) {
    auto* reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, std::uint16_t(name.size()), name.c_str()), nullptr);
    auto found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

xcb_window_t root(xcb_connection_t* x) {
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// An unmapped window, as toolkits hold the clipboard with.
xcb_window_t makeWindow(xcb_connection_t* x) {
    auto id = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, id, root(x), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    return id;
}

void setWindows(xcb_connection_t* x, xcb_window_t window, const std::string& property,
                const std::vector<xcb_window_t>& values) {
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom(x, property), XCB_ATOM_WINDOW, 32,
                        std::uint32_t(values.size()), values.data());
}

void holdClipboard(xcb_connection_t* x, xcb_window_t window) {
    xcb_set_selection_owner(x, window, atom(x, "CLIPBOARD"), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

// The clipboard's holder names the window of the application it belongs to: the window the
// manager lists of the same client, or of the client its leader names; a tool with no listed
// window names none.
TEST(X11ClipboardOwnerWindow, TheListedWindowOfTheHoldersClientIsNamed) {
    tarvello::testing::XvfbServer server({"640x480x24"});
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    auto reader = connect(*server.display());
    auto editor = connect(*server.display());
    auto helper = connect(*server.display());
    auto tool = connect(*server.display());
    ASSERT_FALSE(xcb_connection_has_error(reader.get()) || xcb_connection_has_error(editor.get()) ||
                 xcb_connection_has_error(helper.get()) || xcb_connection_has_error(tool.get()));
    EXPECT_FALSE(x11ClipboardOwnerWindow(reader.get()));

    auto editorWindow = makeWindow(editor.get());
    auto otherWindow = makeWindow(tool.get());
    setWindows(editor.get(), root(editor.get()), "_NET_CLIENT_LIST", {editorWindow, otherWindow});
    // The editor holds it with a hidden window of its own.
    holdClipboard(editor.get(), makeWindow(editor.get()));
    EXPECT_EQ(x11ClipboardOwnerWindow(reader.get()), editorWindow);
    // The listed window itself.
    holdClipboard(editor.get(), editorWindow);
    EXPECT_EQ(x11ClipboardOwnerWindow(reader.get()), editorWindow);
    // A helper connection of the editor's, naming the editor's window as its leader.
    auto helperWindow = makeWindow(helper.get());
    setWindows(helper.get(), helperWindow, "WM_CLIENT_LEADER", {editorWindow});
    holdClipboard(helper.get(), helperWindow);
    EXPECT_EQ(x11ClipboardOwnerWindow(reader.get()), editorWindow);
    // A command-line tool: no window of its client is listed.
    auto third = connect(*server.display());
    holdClipboard(third.get(), makeWindow(third.get()));
    EXPECT_FALSE(x11ClipboardOwnerWindow(reader.get()));
}

} // namespace

#include "X11TestDesktopFixture.h"

#include "support/X11TestClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace tarvello::testing {
namespace {

using namespace platform;

// The window manager going away, as it does when another replaces it: its frames go and each
// window is put back on the root; the next manager frames it anew and may place it elsewhere,
// with no configure event for the window. Its own desktop, as openbox does not come back.
class X11WindowManagerRestart : public X11DesktopTest {};

// The frame a person sees: the window where xwininfo finds it, with the decorations its
// _NET_FRAME_EXTENTS still claims.
DesktopRect expectedFrame(TestDesktop& desktop, const DesktopRect& window, xcb_window_t id) {
    auto text = desktop.run("xprop", {"-id", std::to_string(id), "_NET_FRAME_EXTENTS"});
    long left = 0, right = 0, top = 0, bottom = 0;
    if (auto equals = text ? text->find("= ") : std::string::npos; equals != std::string::npos) {
        std::istringstream values(text->substr(equals + 2));
        char comma = 0;
        values >> left >> comma >> right >> comma >> top >> comma >> bottom;
    }
    return {window.x - double(left), window.y - double(top), window.width + double(left + right),
            window.height + double(top + bottom)};
}

TEST_F(X11WindowManagerRestart, AWindowUnframedByTheLeavingManagerIsPlacedAgain) {
    X11TestClient client(desktop->display());
    X11TestClient::Window shape;
    shape.title = "framed";
    shape.x = 400;
    shape.y = 300;
    auto window = client.open(shape);
    auto bounds = [&] {
        auto list = WindowServer::current().copyWindowList(WindowListQuery::singleWindow(window));
        return list && !list->empty() && list->front().bounds
                   ? rectFromBoundsDictionary(*list->front().bounds)
                   : std::nullopt;
    };
    auto matches = [&](const DesktopRect& frame) {
        auto shown = bounds();
        return shown && std::abs(shown->x - frame.x) <= 1 && std::abs(shown->y - frame.y) <= 1 &&
               std::abs(shown->width - frame.width) <= 1 &&
               std::abs(shown->height - frame.height) <= 1;
    };
    ASSERT_TRUE(until([&] { return matches(frameFromXwininfo(window)); }, "the framed window"));
    auto framed = frameFromXwininfo(window);

    ASSERT_TRUE(desktop->run("openbox", {"--exit"}));
    // Unframed: xwininfo finds the window itself on the root.
    ASSERT_TRUE(until([&] { return frameFromXwininfo(window).width < framed.width; },
                      "the window on the root"));
    EXPECT_TRUE(
        until([&] { return matches(expectedFrame(*desktop, frameFromXwininfo(window), window)); },
              "the window placed where it stands now"));

    // A manager of the test's own frames it elsewhere, as one that places windows by its own
    // rules does: the window learns only that it was framed, then the manager lists it.
    X11TestClient manager(desktop->display());
    auto* x = manager.connection();
    auto frame = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, frame, manager.root(), 900, 500, 340, 260, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(x, window, frame, 20, 40);
    xcb_map_window(x, frame);
    manager.sync();
    for (const char* list : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"}) {
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &window, 4);
        manager.setProperty(manager.root(), list, XCB_ATOM_WINDOW, 32, bytes);
    }
    manager.sync();
    const DesktopRect placed{920, 540, double(shape.width), double(shape.height)};
    EXPECT_TRUE(until([&] { return matches(expectedFrame(*desktop, placed, window)); },
                      "the window placed where the new manager put it"));
}

} // namespace
} // namespace tarvello::testing

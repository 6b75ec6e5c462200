#include "platform/ui/X11PointerQuery.h"

#include "support/RealWaits.h"
#include "support/XvfbServer.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace tarvello::platform;
using namespace std::chrono_literals;

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

void sync(xcb_connection_t* x) {
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

void warp(xcb_connection_t* x, xcb_window_t root, std::int16_t left, std::int16_t top) {
    xcb_warp_pointer(x, XCB_WINDOW_NONE, root, 0, 0, 0, 0, left, top);
    sync(x);
}

// A server grabbed by another client answers nobody else: the asker waits its bound, not the
// grab, and the answer that comes once the grab ends serves the next ask.
TEST(X11PointerQueryTest, ThePointerIsToldAndABusyServerHoldsTheAskerOnlyItsWait) {
    tarvello::testing::XvfbServer server({"640x480x24"});
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    Connection x(xcb_connect(server.display()->c_str(), nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(x.get()));
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
    warp(x.get(), root, 123, 45);

    X11PointerQuery query(*server.display());
    EXPECT_EQ(query.ask(30s), (X11PointerQuery::Position{123, 45}));

    xcb_grab_server(x.get());
    sync(x.get());
    EXPECT_EQ(query.ask(50ms), std::nullopt);
    EXPECT_EQ(query.lastAnswer(), (X11PointerQuery::Position{123, 45}));
    warp(x.get(), root, 300, 200);
    xcb_ungrab_server(x.get());
    sync(x.get());
    // The late answer is kept without another ask.
    EXPECT_TRUE(tarvello::testing::eventually(
        [&] {
            return query.lastAnswer() == X11PointerQuery::Position{300, 200};
        },
        "the late answer"));
    EXPECT_EQ(query.ask(30s), (X11PointerQuery::Position{300, 200}));
}

TEST(X11PointerQueryTest, AServerThatCannotBeReachedAnswersNoneAtOnce) {
    X11PointerQuery query("/nonexistent/x11/socket:0");
    EXPECT_EQ(query.ask(3600s), std::nullopt);
}

} // namespace

#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/X11ProcessWindows.h"
#include "platform/ui/X11Replies.h"
#include "support/RealWaits.h"
#include "support/TestDesktop.h"
#include "support/X11TestClient.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

namespace tarvello::testing {
namespace {

// The window manager's frame that holds `window`, once it has one: the root's child above it.
xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    for (int depth = 0; depth < 8; ++depth) {
        auto tree = platform::owned(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree) {
            return XCB_NONE;
        }
        if (tree->parent == root) {
            return window;
        }
        window = tree->parent;
    }
    return XCB_NONE;
}

// Clicks of other applications leave out those over this process's windows, which the window
// manager of the test desktop puts in frames of its own (beside dozens of decoration windows).
TEST(X11PointerSource, AFrameHoldingOurWindowIsOursAndAnotherApplicationsIsNot) {
    auto* desktop = TestDesktop::shared();
    ASSERT_TRUE(desktop);
    X11TestClient client(desktop->display());
    X11TestClient::Window shape;
    shape.title = "ours";
    shape.processIdentifier = static_cast<std::uint32_t>(getpid());
    auto ours = client.open(shape);
    auto terminal = desktop->launch("xterm", {"-geometry", "40x10+600+100"});
    ASSERT_TRUE(terminal);
    struct Stopped {
        TestDesktop& desktop;
        int process;
        ~Stopped() { desktop.stop(process); }
    } stopped{*desktop, *terminal};
    auto theirs = desktop->waitForWindow(*terminal);
    auto* connection = client.connection();
    xcb_window_t ourFrame = XCB_NONE;
    xcb_window_t theirFrame = XCB_NONE;
    bool framed = eventually(
        [&] {
            ourFrame = topLevelOf(connection, client.root(), ours);
            theirFrame = theirs ? topLevelOf(connection, client.root(), *theirs) : XCB_NONE;
            return ourFrame != XCB_NONE && ourFrame != ours && theirFrame != XCB_NONE &&
                   theirFrame != *theirs;
        },
        "both windows framed");
    ASSERT_TRUE(framed);

    // The toolkit reported our window; another client's window claiming our number is not ours.
    auto registry = std::make_shared<platform::OwnWindowRegistry>();
    platform::ScopedServiceOverride<platform::OwnWindowRegistry> installed(registry);
    registry->setWindow(platform::OwnWindow{.handle = 1, .windowNumber = ours, .isVisible = true});
    X11TestClient impostor(desktop->display());
    auto claimed = impostor.open(shape);

    const auto process = client.atom("_NET_WM_PID");
    const auto self = static_cast<std::uint32_t>(getpid());
    EXPECT_FALSE(platform::holdsWindowOfProcess(connection, process, claimed, self));
    EXPECT_TRUE(platform::holdsWindowOfProcess(connection, process, ourFrame, self));
    EXPECT_TRUE(platform::holdsWindowOfProcess(connection, process, ours, self));
    EXPECT_FALSE(platform::holdsWindowOfProcess(connection, process, theirFrame, self));
    EXPECT_FALSE(platform::holdsWindowOfProcess(connection, process, ourFrame, self + 1));
    EXPECT_FALSE(platform::holdsWindowOfProcess(connection, process, XCB_NONE, self));
    EXPECT_FALSE(platform::holdsWindowOfProcess(connection, XCB_NONE, ourFrame, self));
}

} // namespace
} // namespace tarvello::testing

#include "support/X11TestClient.h"
#include "support/X11TestClientClipboardOwner.h"

#include "X11SessionProgram.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace tarvello::testing {
namespace {

// Holds the clipboard with a hidden window of its client, as a toolkit does, and hands over its
// text to whoever asks, on a thread of its own.
class ClipboardHolder final {
public:
    ClipboardHolder(X11TestClient& client, std::string text) : client_(client), text_(text) {
        auto* x = client.connection();
        window_ = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window_, client.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        targets_ = client.atom("TARGETS");
        utf8_ = client.atom("UTF8_STRING");
        textPlain_ = client.atom("text/plain;charset=utf-8");
        xcb_set_selection_owner(x, window_, client.atom("CLIPBOARD"), XCB_CURRENT_TIME);
        client.sync();
        thread_ = std::thread([this] { serve(); });
    }
    ~ClipboardHolder() {
        stop_ = true;
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

private:
    void serve() {
        auto* x = client_.connection();
        while (!stop_) {
            auto* event = xcb_poll_for_event(x);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            }
            std::free(event);
        }
    }
    void answer(const xcb_selection_request_event_t& request) {
        auto* x = client_.connection();
        auto property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == targets_) {
            const xcb_atom_t offered[] = {targets_, utf8_, textPlain_};
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 3, offered);
        } else if (request.target == utf8_ || request.target == textPlain_) {
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target, 8, std::uint32_t(text_.size()), text_.data());
        } else {
            property = XCB_ATOM_NONE;
        }
        notifySelectionRequestor(x, request, property);
        xcb_flush(x);
    }

    X11TestClient& client_;
    std::string text_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t utf8_ = XCB_ATOM_NONE;
    xcb_atom_t textPlain_ = XCB_ATOM_NONE;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// A copy made in an application behind the one in front is the copying application's: the
// Stash names the holder of the clipboard, not the front application.
TEST(X11StashSourceRun, ACopyMadeBehindTheFrontApplicationNamesItsOwnApplication) {
    auto* desktop = TestDesktop::shared();
    ASSERT_TRUE(desktop);
    TemporaryFolder folder;
    auto terminal = desktop->launch("xterm", {"-T", "in-front", "-geometry", "60x20+40+60"});
    ASSERT_TRUE(terminal);
    auto front = desktop->waitForWindow(*terminal);
    auto copierProcess = desktop->launch("sleep", {"600"});
    ASSERT_TRUE(front && copierProcess);
    struct Stopped {
        TestDesktop& desktop;
        std::vector<int> processes;
        ~Stopped() {
            for (int process : processes) {
                desktop.stop(process);
            }
        }
    } stopped{*desktop, {*terminal, *copierProcess}};

    X11TestClient copier(desktop->display());
    X11TestClient::Window shape;
    shape.title = "copier";
    shape.processIdentifier = std::uint32_t(*copierProcess);
    shape.instanceName = "copier";
    shape.className = "Copier";
    shape.x = 700;
    shape.y = 80;
    shape.width = 400;
    shape.height = 300;
    copier.open(shape);
    ASSERT_TRUE(desktop->waitForWindow(*copierProcess));

    X11SessionProgram program(folder, *desktop, "");
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    ASSERT_TRUE(desktop->run("xdotool", {"windowactivate", std::to_string(*front)}));
    ASSERT_TRUE(
        eventually([&] { return activeWindow(*desktop) == *front; }, "the terminal in front"));

    ClipboardHolder holder(copier, "copied behind the terminal");
    EXPECT_TRUE(
        program.waitForOutput("[Stash] a copy is credited to Copier, whose window holds it"))
        << program.outputs();
    EXPECT_EQ(activeWindow(*desktop), *front);
}

} // namespace
} // namespace tarvello::testing

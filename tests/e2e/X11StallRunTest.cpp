#include "support/ChildProcesses.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"
#include "support/X11TestClientClipboardOwner.h"

#include "WatchdogStalls.h"
#include "X11SessionProgram.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <vector>

using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestDesktop;
using tarvello::testing::X11SessionProgram;

namespace {

// The processor time the main thread spent in one turn: the goal is 100 ms (measured in the
// benchmarks), the sanitised build's slower code gets a margin. A turn long only because its core
// was taken does not count.
constexpr long allowedStallMilliseconds = 150;

// The stalls the watchdog said, each line with its length, the longest first; the start-up's,
// begun before the first bar showed, are the launch line's to time.
std::vector<std::pair<long, std::string>> stallsSaid(const std::string& output) {
    std::vector<std::pair<long, std::string>> stalls;
    static const std::regex length(R"((?:stalled|stalled for|longest) (\d+) ms)");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[Watchdog]", 0) != 0 || tarvello::testing::isStartUpStall(line)) {
            continue;
        }
        for (std::sregex_iterator match(line.begin(), line.end(), length), end; match != end;
             ++match) {
            stalls.emplace_back(tarvello::testing::stallOf(line, std::stol((*match)[1])), line);
        }
    }
    std::sort(stalls.rbegin(), stalls.rend());
    return stalls;
}

// The program on the test desktop with outside inputs that once stalled its main thread; the
// watchdog says every stall as it ends. Only stalls once the first bar stands count: the inputs
// arrive after it.
class X11StallRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop); }

    X11SessionProgram start() {
        return X11SessionProgram(folder, *desktop, "", {{"TARVELLO_STALL_LOG_INTERVAL", "0"}});
    }

    // Stops the program and fails for each stall over the allowance said after `marker`.
    void expectNoStallAfter(X11SessionProgram& program, const std::string& marker) {
        program.stop();
        auto output = program.output();
        auto from = output.find(marker);
        ASSERT_NE(from, std::string::npos) << program.outputs();
        auto stalls = stallsSaid(output.substr(from));
        if (!stalls.empty()) {
            EXPECT_LE(stalls.front().first, allowedStallMilliseconds) << stalls.front().second;
        }
    }

    // Puts `bytes` of text on the clipboard through another program, which holds it until the
    // test ends.
    void copyText(std::size_t bytes) {
        auto file = folder / ("copied-" + std::to_string(owners.size()) + ".txt");
        {
            std::ofstream out(file);
            std::string block(1 << 20, 'x');
            for (std::size_t written = 0; written < bytes; written += block.size()) {
                out.write(block.data(), std::streamsize(std::min(block.size(), bytes - written)));
            }
        }
        auto owner = desktop->launch("xclip", {"-quiet", "-selection", "clipboard", "-i", file});
        ASSERT_TRUE(owner) << "xclip did not start";
        owners.push_back(*owner);
    }

    void TearDown() override {
        for (int owner : owners) {
            desktop->stop(owner);
        }
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::vector<int> owners;
};

// Another program that takes the clipboard and then answers no request for it, as a hung one
// does; it holds the clipboard until it is destroyed.
class SilentClipboardOwner final {
public:
    explicit SilentClipboardOwner(const std::string& display)
        : x_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
        if (xcb_connection_has_error(x_.get())) {
            return;
        }
        auto* x = x_.get();
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        auto window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "CLIPBOARD";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(name.size()), name.data()),
                                  nullptr),
            &std::free);
        if (!atom) {
            return;
        }
        xcb_set_selection_owner(x, window, atom->atom, XCB_CURRENT_TIME);
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom->atom), nullptr),
            &std::free);
        owns_ = owner && owner->owner == window;
    }

    bool owns() const { return owns_; }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x_;
    bool owns_ = false;
};

// The toolkit waits up to 5 s on a clipboard owner that never answers: the program asks it
// first, off the main thread, and leaves the offer unread.
TEST_F(X11StallRunTest, AClipboardOwnerThatNeverAnswersNeverStallsTheProgram) {
    auto program = start();
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    SilentClipboardOwner owner(desktop->display());
    ASSERT_TRUE(owner.owns()) << "the silent owner did not get the clipboard";
    EXPECT_TRUE(tarvello::testing::eventually(
        [&] {
            return program.output().find("[Pasteboard] the clipboard's owner did not answer") !=
                   std::string::npos;
        },
        "the program giving the silent owner up", {}, std::chrono::seconds(30)))
        << program.outputs();
    expectNoStallAfter(program, "[Launch] first bar shown");
}

// 100 MB put on the clipboard by another program, twice, and a 20 MB desktop entry among the
// user's own: the Stash drops the offers without reading them, the Launcher leaves the entry out.
TEST_F(X11StallRunTest, AHugeClipboardOfferAndAHugeDesktopEntryNeverStallTheProgram) {
    auto applications = folder.makeFolder("XDG_DATA_HOME/applications");
    {
        std::ofstream entry(applications + "/huge.desktop");
        entry << "[Desktop Entry]\nType=Application\nExec=true\nName=" << std::string(20 << 20, 'h')
              << "\n";
    }
    for (int index = 0; index < 20; ++index) {
        std::ofstream(applications + "/app" + std::to_string(index) + ".desktop")
            << "[Desktop Entry]\nType=Application\nExec=true\nName=App " << index << "\n";
    }
    auto program = start();
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    // The Launcher reads the entries once it opens.
    tarvello::testing::tapRightCtrl(*desktop);
    bool leftOut = tarvello::testing::eventually(
        [&] {
            return program.output().find("[DesktopEntries] left out " + applications) !=
                   std::string::npos;
        },
        "the Launcher reading the entries", {}, std::chrono::seconds(30));
    if (!leftOut) {
        tarvello::testing::keepPicture(tarvello::testing::screenImage(*desktop),
                                       "x11-stall-launcher");
    }
    ASSERT_TRUE(leftOut) << program.outputs();
    tarvello::testing::tapKey(*desktop, tarvello::platform::KeyCode::escape);
    for (int copy = 1; copy <= 2; ++copy) {
        copyText(100 << 20);
        EXPECT_TRUE(tarvello::testing::eventually(
            [&] {
                auto output = program.output();
                std::size_t seen = 0;
                for (auto at = output.find("[Pasteboard] dropped the text/plain");
                     at != std::string::npos;
                     at = output.find("[Pasteboard] dropped the text/plain", at + 1)) {
                    ++seen;
                }
                return seen >= std::size_t(copy);
            },
            "the Stash dropping the offer", {}, std::chrono::seconds(30)))
            << program.outputs();
    }
    expectNoStallAfter(program, "[Launch] first bar shown");
}

// Clipboard owners that once froze the main thread: a million types, an answer after 500 ms, and
// 100 MB sent in 256 KB chunks every 50 ms. Each is read off the main thread, whose turns stay
// under 150 ms of processor time.
TEST_F(X11StallRunTest, HostileClipboardOwnersNeverStallTheProgram) {
    using tarvello::testing::X11TestClipboardOwner;
    auto program = start();
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    const X11TestClipboardOwner::Offer text{"UTF8_STRING", "copied"};
    const X11TestClipboardOwner::Offer trickled{"UTF8_STRING", "", 100 << 20, 256 << 10,
                                                std::chrono::milliseconds(50)};
    const std::pair<const char*, X11TestClipboardOwner::Answers> owners[] = {
        {"a million types", {{text}, 1'000'000}},
        {"an answer after 500 ms", {{text}, 0, std::chrono::milliseconds(500)}},
        {"100 MB in slow chunks", {{trickled}}},
    };
    // Each holds on while the next takes the clipboard over, as programs do.
    std::vector<std::unique_ptr<X11TestClipboardOwner>> held;
    for (const auto& [name, answers] : owners) {
        auto& owner = *held.emplace_back(
            std::make_unique<X11TestClipboardOwner>(desktop->display(), answers));
        ASSERT_TRUE(owner.owns()) << name;
        // The types come first, then the text, once the Stash asks.
        EXPECT_TRUE(tarvello::testing::eventually([&] { return owner.bytesSent() > 0; }, name, {},
                                                  std::chrono::seconds(30)))
            << program.outputs();
    }
    EXPECT_TRUE(program.waitForOutput("[Pasteboard] dropped the text/plain;charset=utf-8"))
        << program.outputs();
    program.stop();
    auto output = program.output();
    EXPECT_NE(output.find("[Pasteboard] the clipboard's owner offers 1000002 types"),
              std::string::npos);
    auto stalls = stallsSaid(output.substr(output.find("[Launch] first bar shown")));
    if (!stalls.empty()) {
        EXPECT_LE(stalls.front().first, 150) << stalls.front().second;
    }
}

// The end's deadline holds while another program offers a million types.
TEST_F(X11StallRunTest, SIGTERMDuringAMillionTypeClipboardOfferEndsTheProgramWithin2Seconds) {
    auto program = start();
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    tarvello::testing::X11TestClipboardOwner owner(
        desktop->display(),
        {{{"UTF8_STRING", "copied"}}, 1'000'000, std::chrono::milliseconds(500)});
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(program.waitForOutput("[Pasteboard] the clipboard's owner offers"))
        << program.outputs();
    auto ended =
        program.signalAndWait(SIGTERM, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    EXPECT_TRUE(ended) << program.outputs();
}

// An owner trickling a large offer is read for a bounded time and then left: a later copy made
// while its transfer is still taken to its end reaches the Stash within that bound.
TEST_F(X11StallRunTest, ATricklingClipboardOwnerHoldsNoLaterCopy) {
    using tarvello::testing::X11TestClipboardOwner;
    auto program = start();
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    X11TestClipboardOwner trickling(desktop->display(), {{{"UTF8_STRING", "", 100 << 20, 16 << 10,
                                                           std::chrono::milliseconds(1000)}}});
    ASSERT_TRUE(trickling.owns());
    ASSERT_TRUE(tarvello::testing::eventually([&] { return trickling.bytesSent() > 0; },
                                              "the trickle begun", {}, std::chrono::seconds(30)))
        << program.outputs();
    X11TestClipboardOwner later(desktop->display(), {{{"UTF8_STRING", "the later copy"}}});
    ASSERT_TRUE(later.owns());
    // The drain's bound: 10 s.
    EXPECT_TRUE(tarvello::testing::eventually([&] { return later.bytesSent() > 0; },
                                              "the later copy read", {}, std::chrono::seconds(10)))
        << program.outputs();
}

} // namespace

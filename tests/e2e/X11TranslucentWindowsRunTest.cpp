#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "X11SessionProgram.h"

#include <QImage>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::testing {
namespace {

// Another client owning the screen's compositing-manager selection, as a compositing manager
// that starts does, until it is let go.
class CompositorSelection final {
public:
    explicit CompositorSelection(const TestDesktop& desktop)
        : connection_(xcb_connect(desktop.display().c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        auto window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_WM_CM_S0";
        auto* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.data()),
            nullptr);
        if (atom) {
            xcb_set_selection_owner(connection_, window, atom->atom, XCB_CURRENT_TIME);
            auto* owner = xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr);
            owned_ = owner && owner->owner == window;
            std::free(owner);
        }
        std::free(atom);
    }
    ~CompositorSelection() { letGo(); }
    CompositorSelection(const CompositorSelection&) = delete;
    CompositorSelection& operator=(const CompositorSelection&) = delete;

    bool owned() const { return owned_; }
    // The client ends: the server gives the selection up.
    void letGo() {
        if (connection_) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
    }

private:
    xcb_connection_t* connection_;
    bool owned_ = false;
};

// How many pixels of the screen turned black since `before`: the corners of a rounded panel
// that the display shows unblended are some dozens.
int blackenedPixels(const QImage& before, const QImage& after) {
    if (before.size() != after.size()) {
        return before.width() * before.height();
    }
    int black = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            black += (after.pixel(x, y) & 0xFFFFFF) == 0 && (before.pixel(x, y) & 0xFFFFFF) != 0;
        }
    }
    return black;
}

// The program over a terminal that fills the screen above the bar, on a desktop without a
// compositing manager (a window manager alone).
class X11TranslucentWindowsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        auto pid = desktop->launch("xterm", {"-title", "behind", "-geometry", "210x60+0+0", "-bg",
                                             "SteelBlue", "-fg", "white"});
        ASSERT_TRUE(pid);
        terminal = *pid;
        auto window = desktop->waitForWindow(terminal);
        ASSERT_TRUE(window);
        ASSERT_TRUE(desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(*window)}));
        program.emplace(folder, *desktop, "");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
    }
    void TearDown() override {
        program.reset();
        for (auto started : {terminal, otherTerminal}) {
            if (started) {
                desktop->stop(started);
            }
        }
    }

    // The screen once two pictures in a row agree: animations over.
    QImage settledScreen() {
        QImage last = screenImage(*desktop);
        eventually(
            [&] {
                auto now = screenImage(*desktop);
                return std::exchange(last, now) == now;
            },
            "the screen settled");
        return last;
    }

    // Every picture of the screen above the bar the server gives until two in a row agree and
    // more than `changed` pixels differ from `before`, the first frames of a window too: judged
    // after, so that taking them is as quick as can be.
    std::vector<QImage> picturesUntilSettled(const QImage& before, int changed) {
        std::vector<QImage> pictures{before};
        EXPECT_TRUE(eventually(
            [&] {
                auto now = screenImage(*desktop, 0, before.height());
                if (now == pictures.back()) {
                    return changedPixels(before, now) > changed;
                }
                pictures.push_back(std::move(now));
                return pictures.size() > 200;
            },
            "the window settled on the screen"))
            << program->outputs();
        EXPECT_GT(changedPixels(before, pictures.back()), changed);
        return pictures;
    }
    // None of the pictures shows pixels around the window turned black; the first that does is
    // kept.
    static void expectNoneBlackened(const std::vector<QImage>& pictures, const std::string& name) {
        for (std::size_t index = 1; index < pictures.size(); ++index) {
            const int black = blackenedPixels(pictures.front(), pictures[index]);
            EXPECT_LT(black, 10) << "picture " << index << " of " << pictures.size() - 1;
            if (black >= 10) {
                keepPicture(pictures[index], name + "-black-frame");
                return;
            }
        }
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    int terminal = 0;
    int otherTerminal = 0;
};

TEST_F(X11TranslucentWindowsRun, TheLauncherLeavesWhatIsAroundItsRoundedCornersInSight) {
    auto before = settledScreen();
    tapRightCtrl(*desktop);
    auto pictures = picturesUntilSettled(before, 100000);
    expectNoneBlackened(pictures, "x11-launcher");
    keepPicture(pictures.back(), "x11-launcher");

    // A compositing manager that starts blends the windows itself: the Launcher is left whole,
    // and the bare server shows its corners black; once it ends, they are cut again.
    CompositorSelection compositor(*desktop);
    ASSERT_TRUE(compositor.owned());
    EXPECT_TRUE(eventually([&] { return blackenedPixels(before, screenImage(*desktop)) > 40; },
                           "the Launcher whole"));
    compositor.letGo();
    EXPECT_TRUE(eventually([&] { return blackenedPixels(before, screenImage(*desktop)) < 10; },
                           "the Launcher cut again"));
}

// Another Space stands on the bar by its window (a window too small to list stands for none);
// resting the pointer on it shows the window's title above the bar.
TEST_F(X11TranslucentWindowsRun, TheSpaceHoverTitleLeavesWhatIsAroundItInSight) {
    // Off the bar before the item comes: one resting where it appears shows its title at once.
    movePointer(*desktop, desktop->screenWidth() / 2, desktop->screenHeight() / 2);
    auto pid = desktop->launch("xterm", {"-title", "Notes elsewhere", "-geometry", "80x24+80+80"});
    ASSERT_TRUE(pid);
    otherTerminal = *pid;
    auto window = desktop->waitForWindow(otherTerminal);
    ASSERT_TRUE(window);
    ASSERT_TRUE(desktop->run("xdotool", {"set_desktop_for_window", std::to_string(*window), "1"}));
    // The program starts anew once the window is on desktop 2: the window's own button on the
    // bar, named alike, never shows.
    ASSERT_TRUE(eventually(
        [&] {
            auto answer =
                desktop->run("xprop", {"-id", std::to_string(*window), "_NET_WM_DESKTOP"});
            return answer && answer->find("= 1") != std::string::npos;
        },
        "the window on desktop 2"));
    program.reset();
    program.emplace(folder, *desktop, "");
    ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
    auto bus = platform::AtSpiBus::connect(desktop->busAddress(), 5);
    ASSERT_TRUE(bus);
    std::optional<platform::DesktopRect> item;
    ASSERT_TRUE(eventually(
        [&] {
            auto application = bus->applicationOf(program->processIdentifier(), 5);
            if (!application) {
                return false;
            }
            forEachShowingAtSpiObject(
                *bus, *application, 5000, [&](const platform::AtSpiNode& node) {
                    if (node.roleName == "push button" && node.name == "Notes elsewhere") {
                        item = node.extents;
                    }
                });
            return item.has_value();
        },
        "the other Space's item on the bar"))
        << program->outputs();

    auto before = settledScreen();
    auto above = before.copy(0, 0, before.width(), before.height() - barHeight);
    movePointer(*desktop, int(item->center().x), int(item->center().y));
    auto pictures = picturesUntilSettled(above, 500);
    expectNoneBlackened(pictures, "x11-space-hover-title");
    keepPicture(screenImage(*desktop), "x11-space-hover-title");
}

// A bar item's detail panel, opened by a click on the item, at so many pixels from the bar's
// right end.
struct DetailPanelItem {
    const char* picture;
    int fromRightEnd;
};

void PrintTo(const DetailPanelItem& item, std::ostream* out) {
    *out << item.picture;
}

class X11TranslucentDetailPanelsRun : public X11TranslucentWindowsRun,
                                      public ::testing::WithParamInterface<DetailPanelItem> {};

TEST_P(X11TranslucentDetailPanelsRun, TheDetailPanelLeavesWhatIsAroundItInSight) {
    auto before = settledScreen();
    auto above = before.copy(0, 0, before.width(), before.height() - barHeight);
    ASSERT_TRUE(desktop->run(
        "xdotool", {"mousemove", std::to_string(desktop->screenWidth() - GetParam().fromRightEnd),
                    std::to_string(desktop->screenHeight() - barHeight / 2), "click", "1"}));
    expectNoneBlackened(picturesUntilSettled(above, 20000), GetParam().picture);
    keepPicture(screenImage(*desktop), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(EachItem, X11TranslucentDetailPanelsRun,
                         ::testing::Values(DetailPanelItem{"x11-clock-detail", 60},
                                           DetailPanelItem{"x11-performance-detail", 170},
                                           DetailPanelItem{"x11-stash-detail", 268}),
                         [](const ::testing::TestParamInfo<DetailPanelItem>& info) {
                             std::string name = info.param.picture;
                             std::erase(name, '-');
                             return name;
                         });

// The program over the widget factory, which scroll mode and its layers act on.
class X11TranslucentLayerWindowsRun : public X11WidgetFactoryTest {
protected:
    void SetUp() override {
        X11WidgetFactoryTest::SetUp();
        switchAutoRepeatOff(*desktop);
        auto& ax = platform::Accessibility::current();
        ASSERT_EQ(ax.setAttributeValue(window, platform::AXAttribute::main, true),
                  platform::AXError::success);
        program.emplace(folder, *desktop, "");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
    }
    void TearDown() override {
        program.reset();
        X11WidgetFactoryTest::TearDown();
    }

    void type(const std::vector<std::string>& keys) { typeKeys(*desktop, keys); }
    // Waits for a layer's windows: more than `changed` pixels differ from `since`, few turned
    // black (their dark pills are shown unblended, clear parts shown black would be most of the
    // screen); keeps the picture.
    QImage expectShown(const QImage& before, const QImage& since, int changed,
                       const std::string& picture) {
        QImage shown;
        // Two pictures in a row nearly alike (the factory's spinners turn on): the layer's windows
        // all in place.
        EXPECT_TRUE(eventually(
            [&] {
                auto last = std::exchange(shown, aboveBar());
                return changedPixels(since, shown) > changed && !last.isNull() &&
                       changedPixels(last, shown) < 600 && turnedBlack(before, shown) < 0.05;
            },
            picture + " on the screen, the application around it in sight"))
            << changedPixels(before, shown) << " pixels changed, " << turnedBlack(before, shown)
            << " of the screen turned black; " << program->outputs();
        keepPicture(shown, picture);
        return shown;
    }

    // The bar's figures change on their own.
    QImage aboveBar() { return screenImage(*desktop, 0, desktop->screenHeight() - barHeight); }

    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
};

TEST_F(X11TranslucentLayerWindowsRun, TheScrollLayersWindowsLeaveTheApplicationInSight) {
    auto before = aboveBar();
    // Control-I (the Super key) forces scroll mode in the application.
    type({"super+i"});
    ASSERT_TRUE(waitForKeyboard(*desktop, false, "scroll mode owns the keys"))
        << program->outputs();
    type({"question"});
    auto guide = expectShown(before, before, 2000, "x11-command-guide");
    type({"w"});
    expectShown(before, guide, 2000, "x11-window-layer");
    // The program's end gives the keys back.
}

} // namespace
} // namespace tarvello::testing

#include "platform/x11/X11TestDesktopFixture.h"

#include "keyboard/layers/HintElementScan.h"
#include "platform/atspi/AtSpiBus.h"
#include "platform/core/Log.h"

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

// Trees no toolkit builds, served by a made-up application on the test desktop's bus.
class X11AtSpiBounds : public X11DesktopTest {
protected:
    void TearDown() override {
        if (fakePid) {
            desktop->stop(std::exchange(fakePid, 0));
        }
        X11DesktopTest::TearDown();
    }

    // Starts the made-up application; its window once the registry and the desktop list it.
    std::optional<AXElement> launch(const std::vector<std::string>& arguments) {
        fakePid = desktop->launch(TARVELLO_FAKE_ACCESSIBLE_APPLICATION, arguments).value_or(0);
        auto window = fakePid ? desktop->waitForWindow(fakePid) : std::nullopt;
        auto bus = AtSpiBus::connect(desktop->busAddress(), 5);
        if (!window || !bus ||
            !until([&] { return bus->applicationOf(fakePid, 5).has_value(); }, "registered")) {
            return std::nullopt;
        }
        AXElement element(fakePid, X11Element::window(*window));
        auto& ax = Accessibility::current();
        // The desktop joins the accessibility bus in the background; until it has, a window's
        // tree reads as that of a window without one.
        if (!until([&] { return ax.isProcessTrusted(); }, "the accessibility bus joined")) {
            return std::nullopt;
        }
        // The window's tree is read whole, or cut by its bounds, never by a loaded machine.
        ax.setMessagingTimeout(element, 30);
        if (!until([&] { return copyStringAttribute(ax, element, AXAttribute::title).has_value(); },
                   "the window known to the desktop")) {
            return std::nullopt;
        }
        return element;
    }

    std::size_t cutLines() const {
        std::size_t count = 0;
        for (auto stream : {Log::Stream::standardOutput, Log::Stream::standardError}) {
            for (const auto& line : log.lines(stream)) {
                count += line.find("the rest is read on demand") != std::string::npos;
            }
        }
        return count;
    }

    // Hint mode's scan of the window. With the clock held, its bounds on nodes and levels end
    // it, not its time.
    HintWindowElements scan(const AXElement& window, bool holdClock = true) {
        DesktopRect screen{0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
        std::optional<ScopedScheduler> held;
        if (holdClock) {
            held.emplace(std::make_shared<HeldClockScheduler>(scheduler));
        }
        return collectWindowElements(window, HintScanProfile::standard, HintDisplayRange::standard,
                                     screen, screen.height);
    }

    // Ended, whether or not its parent has collected it yet.
    static bool hasEnded(int pid) {
        auto state = processState(pid);
        return !state || *state == 'Z';
    }

    int fakePid = 0;
};

TEST_F(X11AtSpiBounds, HugeDeepAndCyclicTreesAreCutAtTheBoundsWithOneLogLine) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::size_t cutLines;
        bool endsByTime; // else by its bounds on nodes and levels, the clock held
    };
    // Twice the bounds on the nodes read (6,000 for the window's tree and for a scan) and far
    // beyond those on levels. A scan of 12,000 buttons by its bounds alone reads 6,000 of them
    // one by one: minutes on a loaded machine with the sanitizers, so its time budget ends it,
    // as in the program.
    const Case cases[] = {
        {"12,000 buttons", {"--nodes", "12000", "--fanout", "8"}, 1, true},
        {"a chain 12,000 deep", {"--nodes", "12000", "--fanout", "1"}, 1, false},
        {"a button whose child is the window's frame", {"--nodes", "40", "--cycle"}, 0, false},
        {"12,000 buttons listed in bulk",
         {"--nodes", "12000", "--fanout", "8", "--cache"},
         1,
         false},
        {"a chain 12,000 deep listed in bulk",
         {"--nodes", "12000", "--fanout", "1", "--cache"},
         1,
         false},
    };
    auto& ax = Accessibility::current();
    const auto limits = HintScanLimits::forRange(HintDisplayRange::standard);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        log.clear();
        auto window = launch(test.arguments);
        ASSERT_TRUE(window);
        auto children = copyElementsAttribute(ax, *window, AXAttribute::children);
        EXPECT_FALSE(children.empty());
        EXPECT_EQ(cutLines(), test.cutLines);

        auto found = scan(*window, !test.endsByTime);
        EXPECT_TRUE(test.endsByTime || !found.elements.empty());
        EXPECT_LE(found.elements.size(), limits.maxElements);
        std::set<std::uint64_t> distinct;
        for (const auto& hint : found.elements) {
            EXPECT_TRUE(distinct.insert(hint.element.token()).second) << "labelled twice";
        }
        desktop->stop(std::exchange(fakePid, 0));
    }
}

TEST_F(X11AtSpiBounds, ATreeListedInBulkReadsAsTheWalkedOneAlsoWhereTheListHasGaps) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    // Listed in bulk, the tree needs no request for children beyond the one that finds the
    // window's frame: the application ends on a third.
    const Case cases[] = {
        {"walked", {"--nodes", "300", "--fanout", "4"}},
        {"listed in bulk", {"--nodes", "300", "--fanout", "4", "--cache", "--quit-after", "3"}},
        {"listed with gaps", {"--nodes", "300", "--fanout", "4", "--cache-gaps"}},
    };
    auto& ax = Accessibility::current();
    std::optional<std::vector<std::string>> walked;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto window = launch(test.arguments);
        ASSERT_TRUE(window);
        ScopedScheduler held(std::make_shared<HeldClockScheduler>(scheduler));
        std::vector<std::string> titles;
        std::deque<AXElement> queue{*window};
        while (!queue.empty() && titles.size() < 1000) {
            for (auto& child : copyElementsAttribute(ax, queue.front(), AXAttribute::children)) {
                titles.push_back(copyStringAttribute(ax, child, AXAttribute::title).value_or(""));
                EXPECT_TRUE(copyFrame(ax, child)) << titles.back();
                queue.push_back(child);
            }
            queue.pop_front();
        }
        EXPECT_EQ(titles.size(), 300u);
        EXPECT_FALSE(hasEnded(fakePid));
        if (!walked) {
            walked = titles;
        }
        EXPECT_EQ(titles, *walked);
        desktop->stop(std::exchange(fakePid, 0));
    }
}

TEST_F(X11AtSpiBounds, AnApplicationQuittingMidWalkEndsItWithWhatWasReadAndNoHang) {
    auto& ax = Accessibility::current();
    // It ends on its 30th request for children: a few levels into the window's tree.
    auto window = launch({"--nodes", "12000", "--fanout", "8", "--quit-after", "30"});
    ASSERT_TRUE(window);
    auto children = copyElementsAttribute(ax, *window, AXAttribute::children);
    auto found = scan(*window);
    EXPECT_LE(found.elements.size(), 30u * 8u);

    // Gone: what it had read turns invalid, never waits out a time-out.
    EXPECT_TRUE(until([&] { return hasEnded(fakePid); }, "the application ended"));
    ASSERT_FALSE(children.empty());
    EXPECT_TRUE(until(
        [&] {
            return ax.copyAttributeValue(children.front(), AXAttribute::role).error ==
                   AXError::invalidElement;
        },
        "its elements invalid"));
    EXPECT_TRUE(
        until([&] { return copyElementsAttribute(ax, *window, AXAttribute::children).empty(); },
              "the window's tree gone"));
}

} // namespace
} // namespace tarvello::testing

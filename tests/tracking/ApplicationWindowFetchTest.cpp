#include "tracking/ApplicationWindowFetch.h"

#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "workspace/core/WindowSpaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

constexpr int pid = 640;

WindowSetup window(std::uint32_t number, DesktopRect frame, std::optional<std::string> title = {}) {
    return WindowSetup{.number = number, .title = std::move(title), .frame = frame};
}

std::vector<std::uint32_t> idsOf(const ApplicationWindowFetchResult& result) {
    std::vector<std::uint32_t> ids;
    for (const auto& snapshot : result.snapshots) {
        ids.push_back(snapshot.id);
    }
    return ids;
}

class ApplicationWindowFetchTest : public ::testing::Test {
protected:
    ApplicationWindowFetchTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    }

    AXElement launch(std::vector<WindowSetup> windows, std::optional<std::uint32_t> focused = {}) {
        ApplicationSetup setup;
        setup.processIdentifier = pid;
        setup.bundleIdentifier = "co.example.app";
        setup.windows = std::move(windows);
        setup.focusedWindow = focused;
        setup.mainWindow = focused;
        sim->launchApplication(setup);
        return sim->applicationElement(pid);
    }

    // The application's own lists say nothing; only the window server knows its windows.
    void hideWindowList(const AXElement& application) {
        sim->setAttribute(application, AXAttribute::windows, AXElementList{});
        sim->injectAttributeError(application, AXAttribute::focusedWindow, AXError::noValue);
        sim->injectAttributeError(application, AXAttribute::mainWindow, AXError::noValue);
    }

    std::optional<ApplicationWindowFetchResult>
    fetch(const AXElement& application, std::vector<std::uint32_t> known = {},
          std::optional<std::set<std::uint32_t>> allowed = std::nullopt) {
        return fetchApplicationWindowSnapshots(application, pid, known, allowed);
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(ApplicationWindowFetchTest, SnapshotsFollowTheWindowListWithTitlesAndSpaces) {
    auto application =
        launch({window(11, {0, 0, 300, 200}, "one"), window(12, {400, 0, 300, 200}, "two")}, 11);
    auto result = fetch(application);
    ASSERT_TRUE(result);
    // The focused and main window (11) is listed in "AXWindows" too: one snapshot for it.
    EXPECT_EQ(idsOf(*result), (std::vector<std::uint32_t>{11, 12}));
    EXPECT_EQ(result->resolvedWindowNumbers, (std::set<std::uint32_t>{11, 12}));
    const auto& first = result->snapshots[0];
    EXPECT_EQ(first.axUIElement, sim->windowElement(11));
    EXPECT_EQ(first.axUIElement.messagingTimeout(), accessibilityMessagingTimeout);
    EXPECT_EQ(first.title, "one");
    EXPECT_EQ(first.spaceIDs, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(first.spacesResolvedAt, env.scheduler().uptime());
    EXPECT_TRUE(result->invalidWindowNumbers.empty());
}

TEST_F(ApplicationWindowFetchTest, FailedWindowListStillGivesTheFocusedWindow) {
    auto application =
        launch({window(11, {0, 0, 300, 200}, "one"), window(12, {400, 0, 300, 200})}, 11);
    sim->injectAttributeError(application, AXAttribute::windows, AXError::cannotComplete);
    auto result = fetch(application);
    ASSERT_TRUE(result);
    EXPECT_EQ(idsOf(*result), (std::vector<std::uint32_t>{11}));
}

TEST_F(ApplicationWindowFetchTest, EmptyWindowListFallsBackToHitTestsOfTheWindowServerList) {
    WindowSetup document = window(21, {0, 0, 600, 400}, "document");
    document.children = {
        ElementSetup{.role = AXRole::button, .frame = DesktopRect{250, 150, 100, 100}}};
    auto application = launch({document, window(22, {700, 0, 300, 300}, "side")});
    hideWindowList(application);

    auto result = fetch(application);
    ASSERT_TRUE(result);
    // The hit at 21's centre lands on its button and walks up to the window.
    EXPECT_EQ(idsOf(*result), (std::vector<std::uint32_t>{21, 22}));
    EXPECT_EQ(result->snapshots[0].axUIElement, sim->windowElement(21));
    EXPECT_EQ(result->snapshots[0].title, "document");
}

TEST_F(ApplicationWindowFetchTest, FallbackThatFindsNothingGivesAnEmptyResultNotAFailure) {
    auto application = launch({window(21, {0, 0, 600, 400})});
    hideWindowList(application);
    sim->setWindowMinimized(21, true);
    auto result = fetch(application, {21});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->snapshots.empty());
    // Still known to the window server, so not invalid.
    EXPECT_TRUE(result->invalidWindowNumbers.empty());

    // With the window list unreadable as well, the fetch has failed.
    sim->injectAttributeError(application, AXAttribute::windows, AXError::cannotComplete);
    EXPECT_FALSE(fetch(application));
}

TEST_F(ApplicationWindowFetchTest, HitOnAnotherWindowGivesNothingForThatCandidate) {
    // 32 lies wholly behind 31, so the hit at its centre lands on 31.
    auto application = launch({window(31, {0, 0, 400, 400}), window(32, {100, 100, 200, 200})});
    hideWindowList(application);
    auto result = fetch(application);
    ASSERT_TRUE(result);
    EXPECT_EQ(idsOf(*result), (std::vector<std::uint32_t>{31}));

    sim->injectHitTestError(pid, AXError::cannotComplete);
    EXPECT_TRUE(fetch(application)->snapshots.empty());
}

TEST_F(ApplicationWindowFetchTest, HitTestWalkResolvesTheWindowOrTheHighestElementOfIt) {
    WindowSetup setup = window(41, {0, 0, 400, 400});
    setup.children = {
        ElementSetup{.role = AXRole::group,
                     .identifier = "group",
                     .children = {ElementSetup{.role = AXRole::button, .identifier = "button"}}}};
    launch({setup});
    auto button = sim->elementWithIdentifier("button");
    EXPECT_EQ(resolveWindowElementFromHitTest(button, 41), sim->windowElement(41));
    EXPECT_FALSE(resolveWindowElementFromHitTest(button, 99));

    // Without a window role or a usable "AXWindow", the highest element of the window wins.
    auto windowElement = sim->windowElement(41);
    sim->setAttribute(windowElement, AXAttribute::role, AXRole::unknown);
    sim->injectAttributeError(button, AXAttribute::window, AXError::noValue);
    sim->injectAttributeError(sim->elementWithIdentifier("group"), AXAttribute::window,
                              AXError::attributeUnsupported);
    EXPECT_EQ(resolveWindowElementFromHitTest(button, 41), windowElement);
}

TEST_F(ApplicationWindowFetchTest, HitTestWalkLooksAtTwelveElementsAtMost) {
    // A chain of groups under the window, none of which names its window.
    auto nested = [](int groups) {
        ElementSetup element{.role = AXRole::button, .identifier = "hit"};
        for (int depth = groups; depth >= 1; --depth) {
            element.attributeErrors = {{AXAttribute::window, AXError::noValue}};
            ElementSetup parent{.role = AXRole::group,
                                .identifier = "group" + std::to_string(depth)};
            parent.children = {element};
            element = parent;
        }
        element.attributeErrors = {{AXAttribute::window, AXError::noValue}};
        return element;
    };
    WindowSetup reachable = window(41, {0, 0, 400, 400});
    reachable.children = {nested(10)}; // the window is the twelfth element from the hit
    launch({reachable});
    EXPECT_EQ(resolveWindowElementFromHitTest(sim->elementWithIdentifier("hit"), 41),
              sim->windowElement(41));

    sim->quitApplication(pid);
    WindowSetup tooDeep = window(42, {0, 0, 400, 400});
    tooDeep.children = {nested(11)}; // the thirteenth: the highest group looked at answers
    launch({tooDeep});
    EXPECT_EQ(resolveWindowElementFromHitTest(sim->elementWithIdentifier("hit"), 42),
              sim->elementWithIdentifier("group1"));
}

TEST_F(ApplicationWindowFetchTest, UnreadableTitleLeavesTheTitleAbsent) {
    auto application = launch({window(51, {0, 0, 300, 300}, "secret")});
    sim->injectAttributeError(sim->windowElement(51), AXAttribute::title, AXError::cannotComplete,
                              1);
    auto result = fetch(application);
    ASSERT_EQ(result->snapshots.size(), 1u);
    EXPECT_FALSE(result->snapshots[0].title);

    sim->setAttribute(sim->windowElement(51), AXAttribute::title, AXValue(7));
    EXPECT_FALSE(fetch(application)->snapshots[0].title);
}

TEST_F(ApplicationWindowFetchTest, AllowedNumbersLimitTheSnapshots) {
    auto application = launch({window(61, {0, 0, 300, 300}), window(62, {400, 0, 300, 300})});
    auto limited = fetch(application, {}, std::set<std::uint32_t>{62});
    EXPECT_EQ(idsOf(*limited), (std::vector<std::uint32_t>{62}));
    EXPECT_EQ(limited->resolvedWindowNumbers, (std::set<std::uint32_t>{62}));
    EXPECT_TRUE(fetch(application, {}, std::set<std::uint32_t>{})->snapshots.empty());
}

TEST_F(ApplicationWindowFetchTest, KnownWindowIsInvalidOnlyWhenTheWindowServerForgotIt) {
    WindowSetup hidden = window(72, {400, 0, 300, 300});
    hidden.accessible = false; // listed by the window server, never by accessibility
    auto application = launch({window(71, {0, 0, 300, 300}), hidden});
    auto result = fetch(application, {71, 72, 99});
    EXPECT_EQ(result->invalidWindowNumbers, (std::vector<std::uint32_t>{99}));
    // A window server that does not answer says nothing about a window: it stays known.
    sim->setWindowListFails(true);
    result = fetch(application, {71, 72, 99});
    EXPECT_TRUE(result->invalidWindowNumbers.empty());
}

TEST_F(ApplicationWindowFetchTest, WindowElementsWithoutANumberAreSkipped) {
    auto application = launch({window(81, {0, 0, 300, 300}), window(82, {400, 0, 300, 300})});
    sim->setWindowNumberAnswer(sim->windowElement(81), AXError::success, 0);
    sim->setWindowNumberAnswer(sim->windowElement(82), AXError::cannotComplete);
    auto result = fetch(application);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->snapshots.empty());
}

TEST_F(ApplicationWindowFetchTest, SpaceReadKeepsOnlyNumbers) {
    launch({window(91, {0, 0, 300, 300})});
    sim->setSpacesAnswer(91, PropertyArray{PropertyValue(5), PropertyValue("7"), PropertyValue(6.0),
                                           PropertyValue(-1), PropertyValue(true)});
    EXPECT_EQ(copySpaceIDsForWindow(91), (std::vector<std::uint64_t>{5, 6}));
    EXPECT_TRUE(copySpaceIDsForWindow(12345).empty());
    sim->setSpacesReadFails(true);
    EXPECT_TRUE(copySpaceIDsForWindow(91).empty());
}

// The scenario's browser has 2001 on the shown Space 3 and 2002 on the hidden full-screen
// Space 2, which its own window list leaves out.
TEST(ApplicationWindowFetchScenarioTest, AWindowOnAHiddenSpaceStaysKnownUntilItCloses) {
    TestEnvironment env;
    std::string error;
    auto sim = SimulatedDesktop::fromScenarioFile(
        tarvello::testing::fixturePath("sim/two-displays.json"), &error);
    ASSERT_TRUE(sim) << error;
    ScopedDesktop installed(sim);
    auto browser = sim->applicationElement(502);
    sim->accessibility().setMessagingTimeout(browser, accessibilityMessagingTimeout);

    auto result = fetchApplicationWindowSnapshots(browser, 502, {2001, 2002}, std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_EQ(idsOf(*result), (std::vector<std::uint32_t>{2001}));
    EXPECT_EQ(result->snapshots[0].spaceIDs, (std::vector<std::uint64_t>{3}));
    EXPECT_TRUE(result->invalidWindowNumbers.empty());

    sim->closeWindow(2002);
    result = fetchApplicationWindowSnapshots(browser, 502, {2001, 2002}, std::nullopt);
    EXPECT_EQ(result->invalidWindowNumbers, (std::vector<std::uint32_t>{2002}));

    // Unresponsive: the three reads and the one hit test each wait out the 1.0 s timeout, and
    // the fetch fails as a whole so that its caller retries.
    sim->setUnresponsive(502, true);
    auto before = env.scheduler().uptime();
    EXPECT_FALSE(fetchApplicationWindowSnapshots(browser, 502, {2001}, std::nullopt));
    EXPECT_DOUBLE_EQ(env.scheduler().uptime() - before, 4.0);
}

struct CandidateCase {
    const char* name;
    WindowListEntry entry;
    std::optional<std::uint32_t> expected;
};

WindowListEntry entry(PropertyValue number, PropertyValue owner, PropertyValue layer,
                      std::optional<PropertyValue> bounds) {
    return WindowListEntry{
        .number = number, .ownerProcessIdentifier = owner, .layer = layer, .bounds = bounds};
}

TEST(WindowServerWindowCandidateTest, OnlyOwnLayerZeroWindowsWithUsableBounds) {
    auto good = boundsDictionary(DesktopRect{10, 10, 100, 80});
    auto nan = std::numeric_limits<double>::quiet_NaN();
    const CandidateCase cases[] = {
        {"ordinary", entry(5, pid, 0, good), 5},
        {"numbers as number objects", entry(5.0, double(pid), 0.0, good), 5},
        {"other process", entry(5, pid + 1, 0, good), std::nullopt},
        {"owner as text", entry(5, std::to_string(pid), 0, good), std::nullopt},
        {"floating layer", entry(5, pid, 3, good), std::nullopt},
        {"number 0", entry(0, pid, 0, good), std::nullopt},
        {"number beyond 32 bits", entry(std::int64_t{4294967296}, pid, 0, good), std::nullopt},
        {"largest number", entry(std::int64_t{4294967295}, pid, 0, good), 4294967295u},
        {"no bounds", entry(5, pid, 0, std::nullopt), std::nullopt},
        {"bounds not a dictionary", entry(5, pid, 0, PropertyValue("10,10,100,80")), std::nullopt},
        {"bounds not finite", entry(5, pid, 0, boundsDictionary(DesktopRect{nan, 0, 100, 80})),
         std::nullopt},
        {"bounds far away", entry(5, pid, 0, boundsDictionary(DesktopRect{1000001, 0, 100, 80})),
         std::nullopt},
        {"zero width", entry(5, pid, 0, boundsDictionary(DesktopRect{0, 0, 0, 80})), std::nullopt},
        {"negative height", entry(5, pid, 0, boundsDictionary(DesktopRect{0, 0, 100, -1})),
         std::nullopt},
    };
    for (const auto& candidateCase : cases) {
        auto candidate = makeWindowServerWindowCandidate(candidateCase.entry, pid);
        EXPECT_EQ(candidate ? std::optional(candidate->id) : std::nullopt, candidateCase.expected)
            << candidateCase.name;
    }
    EXPECT_EQ(makeWindowServerWindowCandidate(entry(5, pid, 0, good), pid)->frame,
              (DesktopRect{10, 10, 100, 80}));
}

TEST(WindowServerWindowCandidateTest, IntegersFromWindowInfoValues) {
    EXPECT_EQ(integerFromWindowInfoValue(PropertyValue(42)), 42);
    EXPECT_EQ(integerFromWindowInfoValue(PropertyValue(42.9)), 42);
    EXPECT_EQ(integerFromWindowInfoValue(PropertyValue(std::nan(""))), std::nullopt);
    EXPECT_EQ(integerFromWindowInfoValue(PropertyValue(1e300)), std::nullopt);
    EXPECT_EQ(integerFromWindowInfoValue(PropertyValue(true)), std::nullopt);
    EXPECT_EQ(integerFromWindowInfoValue(PropertyValue("42")), std::nullopt);
    EXPECT_EQ(integerFromWindowInfoValue(std::nullopt), std::nullopt);
}

} // namespace

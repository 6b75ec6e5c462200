#include "tracking/ApplicationsTestSupport.h"
#include "tracking/Window.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::ApplicationsTestBase;

namespace {

namespace Names = WorkspaceNotifications;

constexpr const char* steamClient = "com.valvesoftware.steam";
constexpr const char* steamHelper = "com.valvesoftware.steam.helper";

// The Steam client (601, frontmost) and two helpers: 602 with a window on Space 2, 603 with one
// on Space 1, the current Space.
class ApplicationsFocusTest : public ApplicationsTestBase {
protected:
    void launchSteam() {
        launchApp(601, {window(61)}, steamClient, true);
        launchHelper(602, 62, 2);
        launchHelper(603, 63, 1);
        loadAndSettle();
        model.spaces().spaceForID(1)->isCurrent = true;
    }
    void launchHelper(int pid, std::uint32_t number, std::uint64_t space) {
        sim->launchApplication(ApplicationSetup{
            .processIdentifier = pid,
            .bundleIdentifier = steamHelper,
            .localizedName = "Steam Helper",
            .bundlePath = "/home/tester/Library/Application Support/Steam/Steam Helper.app",
            .windows = {WindowSetup{.number = number, .title = "Store", .spaces = {space}}}});
    }
    std::size_t mainThreadReads() const {
        return reads(AXAttribute::focusedWindow, true) + reads(AXAttribute::mainWindow, true);
    }
};

TEST_F(ApplicationsFocusTest, SteamFocusGoesToTheHelperThatBestRepresentsIt) {
    launchSteam();
    ASSERT_TRUE(stored(602) && stored(603)); // the helper is exempt from the Library rule
    struct Case {
        const char* name;
        std::optional<std::uint32_t> focusedIn602;
        bool space1Current;
        double accessed62, accessed63;
        int expected;
    } cases[] = {
        {"a focused window wins", 62, true, 0, 5, 602},
        {"then a window on a current Space", std::nullopt, true, 5, 0, 603},
        {"then the latest accessed window", std::nullopt, false, 5, 3, 602},
        {"latest accessed, the other way", std::nullopt, false, 1, 3, 603},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        stored(602)->windowsStorage.focusedWindowID = test.focusedIn602;
        stored(603)->windowsStorage.focusedWindowID.reset();
        model.spaces().spaceForID(1)->isCurrent = test.space1Current;
        stored(602)->window(62)->lastAccessedAt = Date{test.accessed62};
        stored(603)->window(63)->lastAccessedAt = Date{test.accessed63};
        auto preferred = applications->preferredSteamHelperApplication();
        ASSERT_TRUE(preferred);
        EXPECT_EQ(preferred->runningApplication->processIdentifier(), test.expected);
    }
}

TEST_F(ApplicationsFocusTest, TheClientKeepsTheFocusWhenNoHelperHasAListableWindow) {
    launchSteam();
    applications->refreshFocusedApplication();
    EXPECT_EQ(applications->focusedApplication, stored(603));
    EXPECT_FALSE(stored(601)->isFocused);

    for (int pid : {602, 603}) {
        stored(pid)->removeAllWindows();
    }
    applications->refreshFocusedApplication();
    EXPECT_EQ(applications->focusedApplication, stored(601));
    EXPECT_TRUE(stored(601)->isFocused);
    EXPECT_FALSE(stored(603)->isFocused);
}

TEST_F(ApplicationsFocusTest, AHelperLosingActivationKeepsTheFocusOnlyToSteam) {
    launchSteam();
    launchApp(501, {window(11)});
    env.scheduler().runUntilIdle();
    applications->refreshFocusedApplication();
    ASSERT_EQ(applications->focusedApplication, stored(603));
    applications->startObserving();
    post(Names::didDeactivateApplication, 603);
    EXPECT_EQ(applications->focusedApplication, stored(603));

    applications->stopObserving();
    sim->activateApplication(501);
    env.scheduler().runUntilIdle();
    applications->startObserving();
    post(Names::didDeactivateApplication, 603);
    EXPECT_FALSE(applications->focusedApplication);
    EXPECT_FALSE(stored(603)->isFocused);
}

TEST_F(ApplicationsFocusTest, UniversalControlFrontmostClearsEveryMark) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    loadAndSettle();
    ASSERT_EQ(model.windows().focusedWindowID, 11u);
    launchApp(502, {}, "com.apple.universalcontrol");
    sim->activateApplication(502);
    env.scheduler().runUntilIdle();
    posts = 0;
    applications->refreshFocusedApplication();
    EXPECT_FALSE(applications->focusedApplication);
    EXPECT_FALSE(stored(501)->isFocused);
    EXPECT_FALSE(stored(501)->focusedWindowID);
    EXPECT_FALSE(stored(501)->windowsStorage.focusedWindowID);
    EXPECT_FALSE(model.windows().focusedWindowID);
    EXPECT_FALSE(stored(502));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

TEST_F(ApplicationsFocusTest, RefocusingTheSameApplicationPostsNothing) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    loadAndSettle();
    posts = 0;
    EXPECT_EQ(applications->setFocusedApplication(stored(501)), stored(501));
    applications->refreshFocusedApplication();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(applications->focusedApplicationNeedsRefresh());
}

TEST_F(ApplicationsFocusTest, WhileSettlingTheFocusMovesWithoutReadingWindows) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    launchApp(502, {window(21)});
    loadAndSettle();
    model.workspace().isDisplayTopologySettling = true;
    auto before = mainThreadReads();
    sim->activateApplication(502);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(applications->focusedApplicationNeedsRefresh());
    applications->refreshFocusedApplication();
    EXPECT_EQ(applications->focusedApplication, stored(502));
    EXPECT_TRUE(stored(502)->isFocused);
    EXPECT_FALSE(stored(501)->isFocused);
    EXPECT_EQ(mainThreadReads(), before);
}

TEST_F(ApplicationsFocusTest, FocusingAWindowMovesTheFocusToItsApplication) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    launchApp(502, {window(21), window(22)});
    loadAndSettle();
    applications->markWindowFocused(stored(502)->window(22));
    EXPECT_EQ(applications->focusedApplication, stored(502));
    EXPECT_EQ(stored(502)->focusedWindowID, 22u);
    EXPECT_TRUE(stored(502)->window(22)->isFocused);
    EXPECT_FALSE(stored(501)->isFocused);
    EXPECT_FALSE(stored(501)->window(11)->isFocused);
}

TEST_F(ApplicationsFocusTest, WithoutPermissionARefreshOnlyClearsMarksThatExist) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    loadAndSettle();
    applications->hasAccessibilityPermission = false;
    posts = 0;
    applications->refreshFocusedApplication();
    EXPECT_FALSE(applications->focusedApplication);
    EXPECT_FALSE(stored(501)->isFocused);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
    applications->refreshFocusedApplication();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

} // namespace

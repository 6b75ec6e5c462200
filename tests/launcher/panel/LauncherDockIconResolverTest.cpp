#include "launcher/panel/LauncherDockIconResolver.h"
#include "support/TestEnvironment.h"

#include "DockTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

using namespace tarvello;
using namespace tarvello::testing;
using platform::AXURL;
using platform::AXValue;
using platform::DesktopPoint;
using platform::DesktopRect;
using platform::ScreenPoint;
using platform::ScreenRect;
using Resolver = LauncherDockIconResolver;

namespace {

template <class Answer>
bool answeredNothing(const std::optional<std::optional<Answer>>& answer) {
    return answer && !*answer;
}

// The primary display's Dock row: tiles 56 points tall, 8 above its bottom edge.
DesktopRect tileFrame(double x) {
    return {x, 836, 56, 56};
}

class LauncherDockIconResolverTest : public ::testing::Test {
protected:
    LauncherDockIconResolverTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .visibleBounds = DesktopRect{0, 25, 1440, 800}});
    }

    // Runs request 1 to its end; none when it never completed.
    std::optional<std::optional<LauncherDockPanelResolution>>
    placement(std::optional<ScreenPoint> point = std::nullopt,
              std::optional<std::uint32_t> display = std::nullopt) {
        std::optional<std::optional<LauncherDockPanelResolution>> answer;
        resolver->resolveDockPanelResolution(point, display,
                                             [&](auto resolution) { answer = resolution; });
        env.scheduler().advance(1);
        return answer;
    }
    std::optional<std::optional<LauncherDockClickInterceptionResolution>> interception() {
        std::optional<std::optional<LauncherDockClickInterceptionResolution>> answer;
        resolver->resolveDockIcon(std::nullopt, ScreenPoint{700, 30},
                                  [&](auto resolution) { answer = std::move(resolution); });
        env.scheduler().advance(1);
        return answer;
    }
    struct PassThrough {
        bool completed = false;
        std::optional<DesktopRect> frame;
    };
    PassThrough validate(int dock, double secondsLeft, DesktopPoint point) {
        auto result = std::make_shared<PassThrough>();
        const auto now = env.scheduler().uptimeNanoseconds();
        Resolver::validateDockPassThrough(
            dock, secondsLeft < 0 ? now - 1 : now + std::uint64_t(secondsLeft * 1e9), point,
            [result](auto frame, std::uint64_t) {
                result->completed = true;
                result->frame = frame;
            });
        env.scheduler().runUntilIdle();
        return *result;
    }

    TestEnvironment env;
    DockFixture dock{env.process()};
    std::shared_ptr<platform::SimulatedDesktop>& sim = dock.sim;
    std::shared_ptr<Resolver> resolver = Resolver::make();
};

TEST_F(LauncherDockIconResolverTest, TheExactPathWinsAndAnIdentifierMatchOnlyPlacesThePanel) {
    const auto copyPath = dock.folder.makeFolder("other/Tarvello");
    const auto downloaded = dock.folder.makeFolder("home/Downloads/Tarvello");
    DockFixture::writeBundle(copyPath, DockFixture::identifier);
    DockFixture::writeBundle(downloaded, DockFixture::identifier);
    dock.launchDock({DockFixture::tile("downloaded", AXURL{"file://" + downloaded}, tileFrame(500)),
                     DockFixture::tile("copy", AXURL{"file://" + copyPath + "/"}, tileFrame(600)),
                     dock.ownTile(tileFrame(700))});
    auto answer = placement();
    ASSERT_TRUE(answer && *answer);
    const auto& anchor = (*answer)->anchor;
    EXPECT_EQ(anchor, (LauncherDockIconAnchor{1, ScreenRect{700, 8, 56, 56},
                                              LauncherDockEdge::bottom, false}));
    EXPECT_EQ((*answer)->panelFrame,
              LauncherDockPanelResolution::make(anchor, ScreenRect{0, 75, 1440, 800}).panelFrame);
    auto exact = interception();
    ASSERT_TRUE(exact && *exact);
    EXPECT_EQ((*exact)->rawAXFrame, tileFrame(700));

    sim->removeElement(sim->elementWithIdentifier("own"));
    answer = placement();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->anchor.frame, (ScreenRect{600, 8, 56, 56}))
        << "the copy elsewhere, never the one in Downloads";
    EXPECT_TRUE(answeredNothing(interception())) << "the Dock launcher takes only the exact tile";

    sim->removeElement(sim->elementWithIdentifier("copy"));
    answer = placement();
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE((*answer)->anchor.isFallback);
    EXPECT_EQ((*answer)->anchor.frame, (ScreenRect{720, 0, 0, 0})) << "mid-display on the edge";
}

TEST_F(LauncherDockIconResolverTest, ASecondAttemptFollows80MillisecondsLater) {
    dock.launchDock({});
    std::optional<std::optional<LauncherDockPanelResolution>> answer;
    resolver->resolveDockPanelResolution(std::nullopt, std::nullopt,
                                         [&](auto resolution) { answer = resolution; });
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(answer) << "the first attempt found nothing and waits";
    sim->addElement(sim->elementWithIdentifier("list"), dock.ownTile(tileFrame(700)));
    env.scheduler().advance(0.079);
    EXPECT_FALSE(answer);
    env.scheduler().advance(0.001);
    ASSERT_TRUE(answer && *answer);
    EXPECT_FALSE((*answer)->anchor.isFallback) << "the second attempt saw the new tile";
}

TEST_F(LauncherDockIconResolverTest, WithoutADockTheAnswerComesAtOnce) {
    std::optional<std::optional<LauncherDockPanelResolution>> placed;
    resolver->resolveDockPanelResolution(ScreenPoint{700, 100}, std::nullopt,
                                         [&](auto resolution) { placed = resolution; });
    ASSERT_TRUE(placed && *placed) << "before the call returned";
    EXPECT_TRUE((*placed)->anchor.isFallback);
    EXPECT_EQ((*placed)->anchor.frame, (ScreenRect{700, 0, 0, 0})) << "below the point";
    std::optional<std::optional<LauncherDockClickInterceptionResolution>> intercepted;
    resolver->resolveDockIcon(std::nullopt, ScreenPoint{},
                              [&](auto resolution) { intercepted = std::move(resolution); });
    EXPECT_TRUE(answeredNothing(intercepted));

    sim->removeDisplay(1);
    EXPECT_TRUE(answeredNothing(placement())) << "no display at all";
}

TEST_F(LauncherDockIconResolverTest, OnlyTheLatestRequestOfAnInstanceCompletes) {
    dock.launchDock({dock.ownTile(tileFrame(700))});
    std::vector<int> completed;
    resolver->resolveDockPanelResolution(std::nullopt, std::nullopt,
                                         [&](auto) { completed.push_back(1); });
    resolver->resolveDockPanelResolution(std::nullopt, std::nullopt,
                                         [&](auto) { completed.push_back(2); });
    auto other = Resolver::make();
    other->resolveDockPanelResolution(std::nullopt, std::nullopt,
                                      [&](auto) { completed.push_back(3); });
    env.scheduler().advance(1);
    EXPECT_EQ(completed, (std::vector<int>{2, 3})) << "another instance is another client";

    resolver->resolveDockPanelResolution(std::nullopt, std::nullopt,
                                         [&](auto) { completed.push_back(4); });
    resolver->invalidate();
    env.scheduler().advance(1);
    EXPECT_EQ(completed.size(), 2u) << "invalidated";
}

TEST_F(LauncherDockIconResolverTest, AnUnknownOrientationTakesTheNearestEdge) {
    sim->setDockSettings({.orientation = {0, 0}});
    dock.launchDock({dock.ownTile(DesktopRect{4, 400, 56, 56})});
    auto answer = placement();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->anchor.edge, LauncherDockEdge::left) << "of the icon";
    sim->removeElement(sim->elementWithIdentifier("own"));
    answer = placement(ScreenPoint{1400, 450});
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->anchor.edge, LauncherDockEdge::right) << "of the point";
    EXPECT_EQ((*answer)->anchor.frame, (ScreenRect{1440, 450, 0, 0}));
}

TEST_F(LauncherDockIconResolverTest, TheSearchLooksAtNoMoreThan512Elements) {
    for (int fillers : {509, 510}) {
        platform::ApplicationSetup setup{.bundleIdentifier = "com.apple.dock"};
        setup.elements.resize(fillers, platform::ElementSetup{.role = "AXGroup"});
        platform::ElementSetup list{.role = platform::AXRole::list};
        list.children = {DockFixture::tile("other", AXURL{"file:///opt/Other"}, tileFrame(600)),
                         dock.ownTile(tileFrame(700))};
        setup.elements.push_back(list);
        auto pid = sim->launchApplication(setup);
        auto answer = placement();
        ASSERT_TRUE(answer && *answer);
        EXPECT_EQ((*answer)->anchor.isFallback, fillers == 510)
            << fillers << " elements before the list";
        sim->quitApplication(pid);
    }
}

TEST_F(LauncherDockIconResolverTest, TheTileLocationAsTheDockGivesIt) {
    dock.launchDock({dock.ownTile(tileFrame(700))});
    const auto own = sim->elementWithIdentifier("own");
    struct Case {
        const char* name;
        AXValue url;
        bool found;
    } cases[] = {
        {"a file URL", AXURL{"file://" + dock.ownPath}, true},
        {"a path as text", dock.ownPath + "/", true},
        {"a file URL as text", "file://" + dock.ownPath + "/", true},
        {"a path to standardize", dock.folder / "opt/./x/../Tarvello", true},
        {"a web link with the same path", AXURL{"https://example.com" + dock.ownPath}, false},
        {"a web link as text", "https://example.com" + dock.ownPath, false},
        {"a number", AXValue(7), false},
        {"empty text", "", false},
    };
    for (const auto& c : cases) {
        sim->setAttribute(own, platform::AXAttribute::url, c.url);
        auto answer = interception();
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->has_value(), c.found) << c.name;
    }
}

TEST_F(LauncherDockIconResolverTest, TheDockLauncherGetsOnlyATileOnADisplayOfTheSameDock) {
    platform::WindowSetup dockWindow{.number = 300, .frame = {0, 820, 1440, 80}, .layer = 20};
    platform::WindowSetup desktopPicture{.number = 301, .frame = {0, 0, 1440, 900}, .layer = -1};
    auto pid = dock.launchDock({dock.ownTile(tileFrame(700))}, {dockWindow, desktopPicture});
    auto answer = interception();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->dockProcessIdentifier, pid);
    EXPECT_EQ((*answer)->dockWindowNumbers, (std::set<std::int64_t>{300}));
    EXPECT_EQ((*answer)->structureObservationElements,
              (std::vector{sim->applicationElement(pid), sim->elementWithIdentifier("list"),
                           sim->elementWithIdentifier("own")}));
    EXPECT_FALSE((*answer)->panelResolution.anchor.isFallback);

    const auto own = sim->elementWithIdentifier("own");
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        DesktopPoint position;
        platform::Size size;
    } nothing[] = {
        {"a zero size", {700, 836}, {0, 56}},
        {"an infinite origin", {infinity, 836}, {56, 56}},
        {"on no display", {3000, 836}, {56, 56}},
    };
    for (const auto& c : nothing) {
        sim->setAttribute(own, platform::AXAttribute::position, c.position);
        sim->setAttribute(own, platform::AXAttribute::size, c.size);
        EXPECT_TRUE(answeredNothing(interception())) << c.name;
    }
    auto placed = placement();
    ASSERT_TRUE(placed && *placed);
    EXPECT_TRUE((*placed)->anchor.isFallback) << "a tile on no display places at the edge";
}

TEST_F(LauncherDockIconResolverTest, ARestartedDockBetweenQueryAndDeliveryGivesNothing) {
    auto pid = dock.launchDock({dock.ownTile(tileFrame(700))});
    std::optional<std::optional<LauncherDockClickInterceptionResolution>> answer;
    resolver->resolveDockIcon(std::nullopt, ScreenPoint{700, 30},
                              [&](auto resolution) { answer = std::move(resolution); });
    // The query finds the tile; its answer is on its way to the main thread.
    ASSERT_TRUE(env.scheduler().runPendingTask(resolver->queryQueue()));
    sim->workspace().sendSignal(pid, SIGTERM);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(answeredNothing(answer));
}

TEST_F(LauncherDockIconResolverTest, ThePassThroughHitTest) {
    // The own tile holds an image, which holds a badge: the hit lands two levels below it.
    auto ownTile = dock.ownTile(tileFrame(700));
    platform::ElementSetup badge{
        .role = "AXImage", .identifier = "badge", .frame = DesktopRect{740, 836, 16, 16}};
    platform::ElementSetup image{.role = "AXImage", .identifier = "image", .frame = tileFrame(700)};
    image.children = {badge};
    ownTile.children = {image};
    auto pid = dock.launchDock({ownTile});
    auto tracking = Resolver::trackDockProcess();
    auto found = validate(pid, 1, DesktopPoint{745, 840});
    EXPECT_TRUE(found.completed);
    EXPECT_EQ(found.frame, tileFrame(700));
    EXPECT_FALSE(validate(pid, 1, DesktopPoint{100, 840}).frame) << "not on the tile";
    EXPECT_FALSE(validate(pid, -1, DesktopPoint{745, 840}).frame) << "a deadline already passed";
    EXPECT_TRUE(validate(pid, -1, DesktopPoint{745, 840}).completed);

    // Two reads on each of the two elements below the tile: 0.2 s before the tile is reached.
    for (const char* slow : {"badge", "image"}) {
        sim->setElementAccessibilityLatency(sim->elementWithIdentifier(slow), 0.05);
    }
    EXPECT_FALSE(validate(pid, 0.15, DesktopPoint{745, 840}).frame) << "the deadline came first";
    EXPECT_TRUE(validate(pid, 0.25, DesktopPoint{745, 840}).frame);

    sim->workspace().sendSignal(pid, SIGTERM);
    env.scheduler().runUntilIdle();
    ASSERT_NE(Resolver::recordedDockProcessIdentifier(), pid) << "the main thread saw the restart";
    EXPECT_FALSE(validate(pid, 1, DesktopPoint{745, 840}).frame);
}

TEST_F(LauncherDockIconResolverTest, ThePassThroughWalksUpAtMostEightElements) {
    for (int depth : {7, 8}) {
        auto tile = dock.ownTile(tileFrame(700));
        platform::ElementSetup* parent = &tile;
        for (int level = 0; level < depth; ++level) {
            parent->children = {platform::ElementSetup{.role = "AXGroup", .frame = tileFrame(700)}};
            parent = &parent->children.front();
        }
        auto pid = dock.launchDock({tile});
        auto tracking = Resolver::trackDockProcess();
        EXPECT_EQ(validate(pid, 1, DesktopPoint{720, 850}).frame.has_value(), depth == 7)
            << depth << " elements below the tile";
        sim->quitApplication(pid);
    }
}

TEST_F(LauncherDockIconResolverTest, ThePassThroughTrustsOnlyTheDockTheMainThreadKnows) {
    auto first = dock.launchDock({});
    auto second = dock.launchDock({dock.ownTile(tileFrame(700))});
    auto tracking = Resolver::trackDockProcess();
    ASSERT_EQ(Resolver::recordedDockProcessIdentifier(), first);
    EXPECT_FALSE(validate(second, 1, DesktopPoint{720, 850}).frame)
        << "a tile of another Dock process";
}

} // namespace

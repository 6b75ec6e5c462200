#include "HintTestSupport.h"

#include "keyboard/layers/HintElementScan.h"
#include "platform/desktop/AXReads.h"
#include "platform/sim/SimulatedTreeGenerator.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

namespace AXRole = platform::AXRole;
using platform::DesktopRect;
using platform::ElementSetup;

constexpr double primaryHeight = 1080;
const DesktopRect screens{0, 0, 1920, 1080};

std::vector<HintElement> scan(HintWorld& world, int process,
                              HintDisplayRange range = HintDisplayRange::standard) {
    return world.onQueue(
        [&] { return scanApplicationElements(process, range, primaryHeight, screens); });
}

std::vector<std::string> titles(HintWorld& world, const std::vector<HintElement>& elements) {
    std::vector<std::string> result;
    for (const auto& element : elements) {
        result.push_back(world.onQueue([&] {
            return platform::Accessibility::current()
                .copyAttributeValue(element.element, "AXTitle")
                .string()
                .value_or("?");
        }));
    }
    return result;
}

ElementSetup group(std::optional<DesktopRect> frame, std::vector<ElementSetup> children,
                   std::vector<std::string> actions = {}) {
    return ElementSetup{.role = AXRole::group,
                        .frame = frame,
                        .actions = std::move(actions),
                        .children = std::move(children)};
}

TEST(HintElementScan, WindowGeometryAndFramesDecideWhatIsLabelled) {
    {
        HintWorld world;
        auto process = world.launch({button({102, 110, 3, 20})}, {100, 100, 5, 400});
        EXPECT_TRUE(scan(world, process).empty()) << "a window 5 pt wide gives nothing";
    }
    {
        HintWorld world;
        ElementSetup frameless{
            .role = AXRole::button,
            .title = "Frameless",
            .actions = {"AXPress"},
            .children = {
                ElementSetup{.role = AXRole::image, .frame = DesktopRect{200, 200, 20, 20}},
                ElementSetup{.role = AXRole::image, .frame = DesktopRect{230, 210, 20, 30}}}};
        auto process = world.launch({frameless});
        auto elements = scan(world, process);
        ASSERT_EQ(elements.size(), 1u);
        // The union (200, 200, 50, 40) flipped about the display's height.
        EXPECT_EQ(elements[0].frameCocoa, (platform::ScreenRect{200, 840, 50, 40}));
        EXPECT_EQ(elements[0].axCenter, (platform::DesktopPoint{225, 220}));
    }
    {
        HintWorld world;
        // The window's clip is (100, 100, 1000, 700); the group covers 95 % of it both ways.
        auto process = world.launch({group(DesktopRect{100, 100, 950, 665},
                                           {button({300, 300, 80, 30}, "Inside")}, {"AXPress"})});
        auto elements = scan(world, process);
        EXPECT_EQ(titles(world, elements), std::vector<std::string>{"Inside"});
    }
    {
        HintWorld world;
        // Their screen frames are (110, 110, 50, 20) and (111, 111, 50, 21); frameless
        // groups keep the hit test from finding one on top of the other.
        auto process = world.launch({group(std::nullopt, {button({110, 950, 50, 20}, "First")}),
                                     group(std::nullopt, {button({111, 948, 50, 21}, "Later")})},
                                    {100, 100, 1000, 900});
        EXPECT_EQ(titles(world, scan(world, process)), std::vector<std::string>{"First"});
    }
}

TEST(HintElementScan, RejectedCandidatesAreNeverLabelled) {
    HintWorld world;
    ElementSetup disabled = button({300, 200, 40, 20}, "Disabled");
    disabled.attributes["AXEnabled"] = false;
    ElementSetup close = button({120, 105, 12, 12}, "Close");
    close.subrole = "AXCloseButton";
    ElementSetup text{.role = AXRole::staticText,
                      .title = "Text",
                      .frame = DesktopRect{400, 200, 40, 20},
                      .actions = {"AXPress"}};
    ElementSetup tiny = button({500, 200, 4, 20}, "Tiny");
    ElementSetup field{
        .role = AXRole::textField, .title = "Field", .frame = DesktopRect{600, 200, 100, 20}};
    auto process = world.launch({disabled, close, text, tiny, field});
    EXPECT_EQ(titles(world, scan(world, process)), std::vector<std::string>{"Field"});
}

TEST(HintElementScan, WebWrappersGoWhenTheyMerelyWrapALink) {
    struct Case {
        double areaFactor;
        bool wrapperKept;
    };
    for (auto [factor, kept] : {Case{1.1, false}, Case{2.0, false}, Case{3.0, true}}) {
        HintWorld world;
        ElementSetup link{.role = AXRole::link,
                          .title = "Link",
                          .frame = DesktopRect{200, 200, 100, 20},
                          .actions = {"AXPress"}};
        ElementSetup wrapper{.role = AXRole::button,
                             .title = "Wrapper",
                             .frame = DesktopRect{200, 200, 100 * factor, 20},
                             .actions = {"AXPress"},
                             .children = {link}};
        ElementSetup web{.role = AXRole::webArea,
                         .frame = DesktopRect{150, 150, 800, 500},
                         .children = {wrapper}};
        auto process = world.launch({web});
        auto expected =
            kept ? std::vector<std::string>{"Wrapper", "Link"} : std::vector<std::string>{"Link"};
        auto elements = scan(world, process);
        EXPECT_EQ(titles(world, elements), expected) << "area factor " << factor;
        for (const auto& element : elements) {
            EXPECT_TRUE(element.isWebContent);
        }
    }
}

TEST(HintElementScan, DepthAndRangeLimitsEndTheTraversal) {
    {
        HintWorld world;
        // Groups at depths 1 to 25, a button at 26 and its child button at 27.
        ElementSetup deepest = button({300, 300, 60, 20}, "Depth 26");
        deepest.children = {button({305, 302, 10, 6}, "Depth 27")};
        ElementSetup chain = deepest;
        for (int depth = 25; depth >= 1; --depth) {
            chain = group(DesktopRect{150, 150, 600, 400}, {chain});
        }
        auto process = world.launch({chain});
        EXPECT_EQ(titles(world, scan(world, process)), std::vector<std::string>{"Depth 26"});
    }
    for (auto [range, limit] :
         {std::pair{HintDisplayRange::standard, 600u}, std::pair{HintDisplayRange::expanded, 900u},
          std::pair{HintDisplayRange::wide, 1200u}}) {
        HintWorld world;
        auto process = world.launch({platform::makeLargeElementTree(1500, {110, 110, 980, 680})});
        EXPECT_EQ(scan(world, process, range).size(), limit) << "range " << rawValue(range);
    }
}

// A window that is slow to answer for itself (an application waking up on a busy machine, or a
// bridge that reads the whole tree at the window's first read) must not use up the walk.
TEST(HintElementScan, AWindowSlowToAnswerLeavesTheWalkItsWholeBudget) {
    struct Case {
        std::size_t buttons;
        double buttonLatency;
        bool allFound;
    };
    for (auto [count, latency, allFound] : {Case{12, 0, true}, Case{300, 0.01, false}}) {
        HintWorld world;
        std::vector<ElementSetup> buttons;
        for (std::size_t index = 0; index < count; ++index) {
            auto item = button({110.0 + 3 * double(index), 200, 8, 20}, std::to_string(index));
            item.accessibilityLatency = latency;
            buttons.push_back(item);
        }
        auto process = world.launch({group(DesktopRect{105, 150, 990, 600}, buttons)});
        auto window = world.onQueue([&] {
            auto& ax = platform::Accessibility::current();
            return platform::copyFocusedOrMainWindow(ax, ax.applicationElement(process));
        });
        ASSERT_TRUE(window);
        // Its role, position, size, children on show and children: 1.5 s, more than the whole
        // budget.
        world.sim->setElementAccessibilityLatency(*window, 0.3);

        const double start = world.env.scheduler().clock().uptime();
        auto found = world.onQueue([&] {
            return collectWindowElements(*window, HintScanProfile::standard,
                                         HintDisplayRange::standard, {100, 100, 1000, 700},
                                         primaryHeight)
                .elements.size();
        });
        const double spent = world.env.scheduler().clock().uptime() - start;
        if (allFound) {
            EXPECT_EQ(found, count);
        } else {
            // Still ended by the budget, just not before the window's contents were reached.
            EXPECT_GT(found, 0u);
            EXPECT_LT(found, count);
            EXPECT_LT(spent, 1.5 + 0.5 + 0.2);
        }
    }
}

TEST(HintElementScan, OccludedElementsAreDroppedWithinTheBudget) {
    HintWorld world;
    ElementSetup covered = button({200, 200, 60, 20}, "Covered");
    ElementSetup ownChild = button({400, 200, 80, 30}, "Parent of its hit");
    ownChild.children = {
        ElementSetup{.role = AXRole::image, .frame = DesktopRect{410, 205, 60, 20}}};
    auto process = world.launch({covered, ownChild, button({600, 200, 60, 20}, "Visible")});
    platform::ApplicationSetup cover;
    cover.bundleIdentifier = "org.example.cover";
    cover.windows = {platform::WindowSetup{.frame = {150, 150, 200, 200}}};
    world.sim->launchApplication(cover);
    EXPECT_EQ(titles(world, scan(world, process)),
              (std::vector<std::string>{"Parent of its hit", "Visible"}));
}

TEST(HintElementScan, ElementsLeftWhenTheOcclusionBudgetRunsOutStayUntested) {
    HintWorld world;
    std::vector<ElementSetup> buttons;
    for (int index = 0; index < 10; ++index) {
        buttons.push_back(button({200.0 + 50 * index, 200, 40, 20}, std::to_string(index)));
    }
    auto process = world.launch(buttons);
    platform::ApplicationSetup cover;
    cover.accessibilityLatency = 0.05; // every hit test and parent read on it
    cover.windows = {platform::WindowSetup{.frame = {150, 150, 800, 200}}};
    world.sim->launchApplication(cover);

    auto kept = titles(world, scan(world, process));
    ASSERT_GT(kept.size(), 0u);
    ASSERT_LT(kept.size(), 10u);
    // The untested ones are the tail of the list, kept in order.
    for (std::size_t index = 0; index < kept.size(); ++index) {
        EXPECT_EQ(kept[index], std::to_string(10 - kept.size() + index));
    }
}

TEST(HintElementScan, StatusItemsOverlappingByHalfKeepTheSmaller) {
    HintWorld world;
    platform::ApplicationSetup status;
    status.extrasMenuBarItems = {button({1500, 0, 40, 22}, "Wide"),
                                 button({1510, 0, 30, 22}, "Narrow"),
                                 button({1400, 0, 30, 22}, "Alone")};
    ElementSetup disabled = button({1300, 0, 30, 22}, "Disabled");
    disabled.attributes["AXEnabled"] = false;
    status.extrasMenuBarItems.push_back(disabled);
    world.sim->launchApplication(status);

    auto items = world.onQueue([] { return collectMenuBarExtraElements(primaryHeight); });
    EXPECT_EQ(titles(world, items), (std::vector<std::string>{"Narrow", "Alone"}));
    for (const auto& item : items) {
        EXPECT_TRUE(item.isMenuBarExtra);
        EXPECT_TRUE(item.supportsPress);
    }
}

TEST(HintElementScan, ApplicationsAreAskedToExposeTheirTrees) {
    const ElementSetup page{.role = AXRole::webArea,
                            .frame = DesktopRect{150, 150, 800, 500},
                            .children = {ElementSetup{.role = AXRole::link,
                                                      .title = "Late link",
                                                      .frame = DesktopRect{200, 200, 80, 20},
                                                      .actions = {"AXPress"}}}};
    {
        HintWorld world;
        const double start = world.env.scheduler().clock().uptime();
        auto process = world.launch({button({200, 200, 60, 20})}, {100, 100, 1000, 700},
                                    std::string("ORG.Example.WebEngine.Canary"));
        EXPECT_EQ(scan(world, process).size(), 1u);
        EXPECT_EQ(world.callCount("setAttributeValue", "AXManualAccessibility"), 0u);
        EXPECT_EQ(world.callCount("setAttributeValue", "AXEnhancedUserInterface"), 0u);
        EXPECT_DOUBLE_EQ(world.env.scheduler().clock().uptime(), start) << "no re-scan";
    }
    {
        HintWorld world;
        const double start = world.env.scheduler().clock().uptime();
        platform::ApplicationSetup setup;
        setup.assistiveSwitches.acceptsManualAccessibility = true;
        setup.windows = {platform::WindowSetup{.frame = {100, 100, 1000, 700},
                                               .children = {button({200, 200, 60, 20})}}};
        auto process = world.sim->launchApplication(setup);
        EXPECT_EQ(scan(world, process).size(), 1u);
        // Scanned four times: three more after 0.3 s each.
        EXPECT_NEAR(world.env.scheduler().clock().uptime() - start, 0.9, 1e-9);
    }
    {
        HintWorld world;
        const double start = world.env.scheduler().clock().uptime();
        platform::ApplicationSetup setup;
        setup.assistiveSwitches = {
            .acceptsManualAccessibility = true, .exposedContent = page, .contentDelay = 0.5};
        setup.windows = {platform::WindowSetup{.frame = {100, 100, 1000, 700}}};
        auto process = world.sim->launchApplication(setup);
        EXPECT_EQ(titles(world, scan(world, process)), std::vector<std::string>{"Late link"});
        EXPECT_NEAR(world.env.scheduler().clock().uptime() - start, 0.6, 1e-9);
    }
    {
        HintWorld world;
        const double start = world.env.scheduler().clock().uptime();
        auto process = world.launch({button({200, 200, 60, 20})}, {100, 100, 1000, 700},
                                    std::string(fixtureEnhancedInterface));
        scan(world, process);
        EXPECT_EQ(world.callCount("setAttributeValue", "AXManualAccessibility"), 1u);
        EXPECT_EQ(world.callCount("setAttributeValue", "AXEnhancedUserInterface"), 1u);
        // Refused by the application, yet the enhanced interface counts as enabled.
        EXPECT_NEAR(world.env.scheduler().clock().uptime() - start, 0.9, 1e-9);
    }
}

// A busy application may answer for its window before it tells what the window holds: the tap
// still gets its labels once it does.
TEST(HintElementScan, AWindowThatShowsNothingYetIsLookedAtAgain) {
    for (int unanswered : {1, 4}) {
        HintWorld world;
        auto process = world.launch({button({200, 200, 60, 20})});
        auto window = world.onQueue([&] {
            auto& ax = platform::Accessibility::current();
            return platform::copyFocusedOrMainWindow(ax, ax.applicationElement(process));
        });
        ASSERT_TRUE(window);
        for (const char* attribute : {"AXVisibleChildren", "AXChildren"}) {
            world.sim->injectAttributeError(*window, attribute, platform::AXError::cannotComplete,
                                            unanswered);
        }
        const double start = world.env.scheduler().clock().uptime();
        EXPECT_EQ(scan(world, process).size(), unanswered == 1 ? 1u : 0u) << unanswered;
        // Three more looks 0.3 s apart at most, on the scan's own queue.
        EXPECT_NEAR(world.env.scheduler().clock().uptime() - start, unanswered == 1 ? 0.3 : 0.9,
                    1e-9);
    }
}

TEST(HintElementScan, ScansNeverReadOnTheMainThread) {
    HintWorld world;
    auto process = world.launch({button({200, 200, 60, 20})});
    scan(world, process);
    EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u);
    EXPECT_GT(world.sim->accessibilityCallCount(false), 0u);
}

} // namespace
} // namespace tarvello::testing

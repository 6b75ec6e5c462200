#include "keyboard/layers/ScrollModeFocusProbes.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::AXElement;
using platform::DesktopRect;
using platform::ElementSetup;
using Probes = ScrollModeFocusProbes;
namespace AXAttribute = platform::AXAttribute;

constexpr int browser = 600;

ElementSetup element(std::string role, std::optional<DesktopRect> frame, std::string identifier,
                     std::vector<ElementSetup> children = {}) {
    ElementSetup setup;
    setup.role = std::move(role);
    setup.frame = frame;
    setup.identifier = std::move(identifier);
    setup.children = std::move(children);
    return setup;
}

// A nest of groups `depth` deep around a link.
ElementSetup deepLink(int depth) {
    auto inner = element("AXLink", DesktopRect{300, 600, 40, 20}, "deep");
    for (int level = 0; level < depth; ++level) {
        inner = element("AXGroup", std::nullopt, "", {inner});
    }
    return inner;
}

// A browser whose window 11 holds an address field and a page; window 12 is a second window.
struct ProbeWorld {
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};

    explicit ProbeWorld(std::vector<ElementSetup> pageChildren = {}) {
        sim->addDisplay({.id = 1, .bounds = {0, 0, 1440, 900}});
        auto page = element("AXWebArea", DesktopRect{100, 140, 800, 560}, "page",
                            {element("AXLink", DesktopRect{120, 200, 50, 20}, "link"),
                             element("AXTextField", DesktopRect{120, 260, 200, 24}, "search"),
                             deepLink(29)});
        page.attributes[AXAttribute::focused] = false;
        for (auto& child : pageChildren) {
            page.children.push_back(std::move(child));
        }
        platform::ApplicationSetup setup;
        setup.processIdentifier = browser;
        setup.bundleIdentifier = "com.example.browser";
        setup.active = true;
        setup.windows = {
            {.number = 11,
             .frame = {100, 100, 800, 600},
             .children = {element("AXTextField", DesktopRect{110, 105, 500, 20}, "address"), page}},
            {.number = 12, .frame = {200, 200, 400, 300}}};
        sim->launchApplication(setup);
        focus("address");
    }

    AXElement named(const std::string& identifier) {
        return sim->elementWithIdentifier(identifier);
    }
    void focus(const std::string& identifier) {
        sim->setFocusedElement(browser, named(identifier));
    }
    AXElement window(std::uint32_t number = 11) { return sim->windowElement(number); }

    ScrollModeWebContentFocusCandidate webCandidate() {
        return {window(), named("address"), named("page")};
    }

    // Off the main thread, as scroll mode asks.
    template <class F>
    auto ask(F&& probe) {
        platform::DispatchQueue queue("test.probe", platform::DispatchQueue::Kind::concurrent);
        std::optional<decltype(probe())> answer;
        queue.async([&] { answer.emplace(probe()); });
        env.scheduler().runUntilIdle();
        EXPECT_EQ(sim->accessibilityCallCount(true), 0u);
        return *answer;
    }
    bool wroteFocus() {
        for (const auto& call : sim->accessibilityCalls()) {
            if (call.operation == "setAttributeValue" && call.name == AXAttribute::focused) {
                return true;
            }
        }
        return false;
    }
};

TEST(ScrollModeFocusProbesTest, WebContentTakesFocusOnlyOnEntriesThatMoveIt) {
    for (bool moves : {true, false}) {
        SCOPED_TRACE(moves);
        ProbeWorld world;
        auto outcome = world.ask(
            [&] { return Probes::focusWebContent(world.webCandidate(), browser, moves); });
        EXPECT_EQ(outcome,
                  moves ? WebContentFocusOutcome::focused : WebContentFocusOutcome::unchanged);
        EXPECT_EQ(world.wroteFocus(), moves);
    }
    ProbeWorld world;
    world.focus("page");
    EXPECT_EQ(
        world.ask([&] { return Probes::focusWebContent(world.webCandidate(), browser, true); }),
        WebContentFocusOutcome::unchanged);
    world.focus("link");
    EXPECT_EQ(
        world.ask([&] { return Probes::focusWebContent(world.webCandidate(), browser, true); }),
        WebContentFocusOutcome::focusLost);
    world.sim->injectWriteError(world.named("page"), AXAttribute::focused,
                                platform::AXError::cannotComplete);
    world.focus("address");
    EXPECT_EQ(
        world.ask([&] { return Probes::focusWebContent(world.webCandidate(), browser, true); }),
        WebContentFocusOutcome::unchanged);
}

TEST(ScrollModeFocusProbesTest, AWindowSwitchAfterTheScanLosesFocusAndMakesTheCandidateStale) {
    ProbeWorld world;
    ScrollModeFocusedWindowCandidate candidate{world.window(), 11};
    EXPECT_FALSE(world.ask(
        [&] { return Probes::isFocusedWindowCandidateStale(candidate, browser, std::nullopt); }));
    world.sim->focusWindow(12);
    world.env.scheduler().runUntilIdle();
    EXPECT_TRUE(world.ask(
        [&] { return Probes::isFocusedWindowCandidateStale(candidate, browser, std::nullopt); }));
    EXPECT_EQ(
        world.ask([&] { return Probes::focusWebContent(world.webCandidate(), browser, true); }),
        WebContentFocusOutcome::focusLost);
}

TEST(ScrollModeFocusProbesTest, StalenessComparesWindowNumbersAndTheAutomaticCandidate) {
    ProbeWorld world;
    auto window = world.window();
    auto stale = [&](ScrollModeFocusedWindowCandidate candidate,
                     std::optional<FocusedKeyboardContextAXCandidate> automatic = std::nullopt) {
        return world.ask(
            [&] { return Probes::isFocusedWindowCandidateStale(candidate, browser, automatic); });
    };
    EXPECT_FALSE(stale({window, std::nullopt})) << "without a number, by element alone";
    EXPECT_TRUE(stale({window, 99}));
    world.sim->setWindowNumberAnswer(window, platform::AXError::failure);
    EXPECT_FALSE(stale({window, std::nullopt}));
    EXPECT_TRUE(stale({window, 11}));

    FocusedKeyboardContextAXCandidate automatic{world.named("address"), window, {browser, 11, {}}};
    EXPECT_FALSE(stale({window, std::nullopt}, automatic));
    world.focus("link");
    EXPECT_TRUE(stale({window, std::nullopt}, automatic)) << "the focused element moved";
    automatic.focusedElement = world.named("link");
    automatic.focusedWindow = world.window(12);
    EXPECT_TRUE(stale({window, std::nullopt}, automatic));
}

TEST(ScrollModeFocusProbesTest, DocumentKeysApplyOnlyInNonEditableWebContent) {
    struct Row {
        const char* focus;
        bool expected;
    };
    for (auto row : {Row{"link", true}, Row{"search", false}, Row{"page", true},
                     Row{"address", false}, Row{"deep", false}}) {
        SCOPED_TRACE(row.focus);
        ProbeWorld world;
        world.focus(row.focus);
        ScrollModeDocumentBoundaryJumpToken token;
        EXPECT_EQ(world.ask([&] { return Probes::isFocusInNonEditableWebContent(browser, token); }),
                  row.expected);
    }
    ProbeWorld world;
    world.focus("link");
    ScrollModeDocumentBoundaryJumpToken cancelled;
    cancelled.cancel();
    EXPECT_FALSE(
        world.ask([&] { return Probes::isFocusInNonEditableWebContent(browser, cancelled); }));
    ScrollModeDocumentBoundaryJumpToken token;
    world.sim->setAttribute(world.named("link"), AXAttribute::editableAncestor,
                            world.named("page"));
    EXPECT_FALSE(world.ask([&] { return Probes::isFocusInNonEditableWebContent(browser, token); }));
}

TEST(ScrollModeFocusProbesTest, InputScanReturnsTheFirstFieldsBreadthFirst) {
    std::vector<ElementSetup> rows;
    for (int group = 0; group < 2; ++group) {
        std::vector<ElementSetup> fields;
        for (int index = 0; index < 20; ++index) {
            fields.push_back(
                element("AXTextField", DesktopRect{120.0 + 35 * index, 300.0 + 40 * group, 30, 20},
                        "field" + std::to_string(group) + "." + std::to_string(index)));
        }
        rows.push_back(element("AXGroup", std::nullopt, "", std::move(fields)));
    }
    ProbeWorld world(std::move(rows));
    auto fields = world.ask([&] { return Probes::scanInputFields(browser, {0, 0, 1440, 900}); });
    ASSERT_EQ(fields.size(), 26u);
    // The window's address field comes first, then the page's own search field, then the rows.
    EXPECT_EQ(fields[0].frame, (DesktopRect{110, 105, 500, 20}));
    EXPECT_EQ(fields[1].frame, (DesktopRect{120, 260, 200, 24}));
    EXPECT_EQ(fields[2].frame, (DesktopRect{120, 300, 30, 20}));
    EXPECT_EQ(fields[2].center, (platform::DesktopPoint{135, 310}));
    EXPECT_EQ(fields[22].frame, (DesktopRect{120, 340, 30, 20}));
}

TEST(ScrollModeFocusProbesTest, InputScanWalksADisabledFieldsChildrenAndClipsToTheDisplays) {
    auto disabled = element("AXTextField", DesktopRect{400, 400, 300, 100}, "disabled",
                            {element("AXTextField", DesktopRect{410, 410, 100, 20}, "inner")});
    disabled.attributes[AXAttribute::enabled] = false;
    ProbeWorld world({disabled});
    auto fields = world.ask([&] { return Probes::scanInputFields(browser, {0, 0, 1440, 900}); });
    std::vector<DesktopRect> frames;
    for (const auto& field : fields) {
        frames.push_back(field.frame);
    }
    EXPECT_EQ(std::count(frames.begin(), frames.end(), DesktopRect{400, 400, 300, 100}), 0);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), DesktopRect{410, 410, 100, 20}), 1);

    world.sim->moveWindow(11, {3000, 100, 800, 600});
    EXPECT_TRUE(world.ask([&] {
                         return Probes::scanInputFields(browser, {0, 0, 1440, 900});
                     })
                    .empty());
}

} // namespace
} // namespace tarvello

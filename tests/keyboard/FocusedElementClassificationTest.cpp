#include "keyboard/FocusedKeyboardContextAXDetector.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::AXError;
using platform::DesktopPoint;
using platform::DesktopRect;
using platform::ElementSetup;
using platform::SimulatedDesktop;
namespace AXAttribute = platform::AXAttribute;
using Context = KeyboardFocusContext;

constexpr int app = 600;
constexpr int otherApp = 700;
constexpr std::uint32_t windowNumber = 11;
const DesktopRect windowFrame{100, 100, 800, 600};

ElementSetup element(std::string role, std::optional<DesktopRect> frame = std::nullopt,
                     std::vector<ElementSetup> children = {}) {
    ElementSetup setup;
    setup.role = std::move(role);
    setup.frame = frame;
    setup.children = std::move(children);
    return setup;
}

// The focused element of a test tree is the one identified as "focus".
ElementSetup focus(ElementSetup setup) {
    setup.identifier = "focus";
    return setup;
}

struct ClassificationWorld {
    testing::TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};

    ClassificationWorld(const std::string& bundleIdentifier, std::vector<ElementSetup> children,
                        DesktopRect frame = windowFrame) {
        sim->addDisplay({.id = 1, .bounds = {0, 0, 1440, 900}});
        platform::ApplicationSetup other;
        other.processIdentifier = otherApp;
        sim->launchApplication(other);
        platform::ApplicationSetup setup;
        setup.processIdentifier = app;
        setup.bundleIdentifier = bundleIdentifier;
        setup.active = true;
        setup.windows = {{.number = windowNumber, .frame = frame, .children = std::move(children)}};
        sim->launchApplication(setup);
    }

    platform::AXElement focused() {
        try {
            return sim->elementWithIdentifier("focus");
        } catch (const std::invalid_argument&) {
            return sim->windowElement(windowNumber);
        }
    }

    // Classifies on a background queue, as the tracker does.
    Context detect(std::optional<FocusedKeyboardContextAXCandidate>& candidate) {
        sim->setFocusedElement(app, focused());
        platform::DispatchQueue queue("test.detect", platform::DispatchQueue::Kind::concurrent);
        Context context;
        queue.async([&] { context = FocusedKeyboardContextAXDetector::detect(app, candidate); });
        env.scheduler().runUntilIdle();
        EXPECT_EQ(sim->accessibilityCallCount(true), 0u);
        return context;
    }
    Context detect() {
        std::optional<FocusedKeyboardContextAXCandidate> candidate;
        return detect(candidate);
    }
};

struct ClassificationCase {
    std::string name;
    std::string bundleIdentifier = "com.example.app";
    std::vector<ElementSetup> tree{};
    std::function<void(ClassificationWorld&)> script = [](ClassificationWorld&) {};
    Context expected{};
    DesktopRect window = windowFrame;
};

ElementSetup textArea(std::optional<std::string> description = std::nullopt) {
    auto area = focus(element("AXTextArea", DesktopRect{120, 120, 300, 200}));
    if (description) {
        area.attributes[AXAttribute::description] = *description;
    }
    return area;
}

void settable(ClassificationWorld& world, const char* attribute) {
    world.sim->setAttributeSettable(world.focused(), attribute, true);
}

std::vector<ClassificationCase> classificationCases() {
    auto secure = focus(element("AXTextField", DesktopRect{120, 120, 200, 24}));
    secure.subrole = "AXSecureTextField";
    auto disabled = focus(element("AXTextField", DesktopRect{120, 120, 200, 24}));
    disabled.attributes[AXAttribute::enabled] = false;
    auto wronglyTyped = focus(element("AXTextField", DesktopRect{120, 120, 200, 24}));
    wronglyTyped.attributes[AXAttribute::enabled] = "no";
    auto inForeignView = element("AXGroup", DesktopRect{100, 100, 800, 600},
                                 {focus(element("AXStaticText", DesktopRect{120, 120, 50, 20}))});
    inForeignView.processIdentifier = otherApp;
    inForeignView.children[0].processIdentifier = app;
    auto link = focus(element("AXLink", DesktopRect{120, 200, 50, 20}));
    auto low = focus(element("AXGroup"));

    std::vector<ClassificationCase> cases = {
        {.name = "secure field", .tree = {secure}, .expected = Context::blocked()},
        {.name = "disabled text field", .tree = {disabled}, .expected = Context::blocked()},
        {.name = "text area, value settable",
         .tree = {textArea()},
         .script = [](auto& world) { settable(world, AXAttribute::value); },
         .expected = Context::text(KeyboardTextInputContext::editableText)},
        {.name = "text area, value not settable",
         .tree = {textArea()},
         .expected = Context::blocked()},
        {.name = "enabled flag of the wrong type counts as absent",
         .tree = {wronglyTyped},
         .script = [](auto& world) { settable(world, AXAttribute::value); },
         .expected = Context::text(KeyboardTextInputContext::editableText)},
        {.name = "web page: the web area's part inside the window",
         .tree = {element("AXWebArea", DesktopRect{100, 150, 800, 700}, {link})},
         .expected = Context::scrollable({100, 150, 800, 550}, {145, 210})},
        {.name = "web area 30 pt high is skipped; focus point from the first frame",
         .tree = {element("AXScrollArea", DesktopRect{100, 100, 800, 600},
                          {element("AXWebArea", DesktopRect{100, 100, 800, 30}, {low})})},
         .expected = Context::scrollable({100, 100, 800, 600}, {500, 115})},
        {.name = "window only", .expected = Context::scrollScanCandidate(windowFrame, {500, 400})},
        {.name = "window smaller than 40 x 40",
         .expected = Context::unknown(),
         .window = {100, 100, 39, 300}},
        {.name = "terminal: selection settable, value not",
         .bundleIdentifier = "com.apple.Terminal",
         .tree = {textArea()},
         .script = [](auto& world) { settable(world, AXAttribute::selectedTextRange); },
         .expected = Context::text(KeyboardTextInputContext::interactiveTerminal)},
        {.name = "terminal: neither settable",
         .bundleIdentifier = "com.apple.Terminal",
         .tree = {textArea()},
         .expected = Context::blocked()},
        {.name = "terminal: value settable is an ordinary text view",
         .bundleIdentifier = "com.apple.Terminal",
         .tree = {textArea()},
         .script = [](auto& world) { settable(world, AXAttribute::value); },
         .expected = Context::text(KeyboardTextInputContext::editableText)},
        {.name = "second terminal described as shell",
         .bundleIdentifier = "com.googlecode.iterm2",
         .tree = {textArea("shell")},
         .script = [](auto& world) { settable(world, AXAttribute::selectedTextRange); },
         .expected = Context::text(KeyboardTextInputContext::interactiveTerminal)},
        {.name = "second terminal described otherwise follows the general rules",
         .bundleIdentifier = "com.googlecode.iterm2",
         .tree = {textArea("log")},
         .script = [](auto& world) { settable(world, AXAttribute::selectedTextRange); },
         .expected = Context::blocked()},
        {.name = "an application slower than the budget",
         .script = [](auto& world) { world.sim->setAccessibilityLatency(app, 0.06); },
         .expected = Context::unknown()},
        {.name = "budget spent on the way up",
         .tree = {element("AXGroup", std::nullopt, {element("AXGroup", std::nullopt, {low})})},
         .script = [](auto& world) { world.sim->setAccessibilityLatency(app, 0.012); },
         .expected = Context::unknown()},
        {.name = "a parent of another process",
         .tree = {inForeignView},
         .expected = Context::unknown()},
        {.name = "an error slot other than no value or unsupported",
         .tree = {textArea()},
         .script =
             [](auto& world) {
                 world.sim->injectAttributeError(world.focused(), AXAttribute::enabled,
                                                 AXError::cannotComplete);
             },
         .expected = Context::unknown()},
        {.name = "a read answering another number of values",
         .tree = {textArea()},
         .script =
             [](auto& world) { world.sim->setMultipleAttributeCountMismatch(world.focused(), -1); },
         .expected = Context::unknown()},
    };
    for (const char* role : {"AXList", "AXTable", "AXOutline", "AXMenu"}) {
        cases.push_back(
            {.name = std::string("item in ") + role,
             .tree = {element(role, DesktopRect{100, 100, 300, 600},
                              {focus(element("AXStaticText", DesktopRect{110, 110, 50, 20}))})},
             .expected = Context::blocked()});
    }
    return cases;
}

TEST(FocusedElementClassificationTest, CaseTable) {
    for (const auto& row : classificationCases()) {
        SCOPED_TRACE(row.name);
        ClassificationWorld world(row.bundleIdentifier, row.tree, row.window);
        row.script(world);
        EXPECT_EQ(world.detect(), row.expected);
    }
}

TEST(FocusedElementClassificationTest, ScrollableFocusDeliversTheWindowAsCandidate) {
    ClassificationWorld world("com.example.browser",
                              {element("AXWebArea", DesktopRect{100, 150, 800, 500},
                                       {focus(element("AXLink", DesktopRect{120, 200, 50, 20}))})});
    std::optional<FocusedKeyboardContextAXCandidate> candidate;
    ASSERT_EQ(world.detect(candidate).kind, Context::Kind::scrollable);
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->focusedElement, world.focused());
    EXPECT_EQ(candidate->focusedWindow, world.sim->windowElement(windowNumber));
    EXPECT_EQ(candidate->windowIdentity,
              (AutomaticScrollEntryWindowIdentity{app, windowNumber, windowFrame}));

    world.sim->setWindowNumberAnswer(world.sim->windowElement(windowNumber), AXError::failure);
    candidate.reset();
    world.detect(candidate);
    ASSERT_TRUE(candidate);
    EXPECT_FALSE(candidate->windowIdentity.windowIdentifier);
}

TEST(FocusedElementClassificationTest, ElementVerdicts) {
    using Kind = KeyboardFocusElementClassification::Kind;
    struct Row {
        KeyboardFocusElementSnapshot snapshot;
        Kind expected;
    };
    DesktopRect frame{0, 0, 100, 100};
    std::vector<Row> rows = {
        {{.role = "AXGroup", .isEditable = true}, Kind::textInput},
        {{.role = "AXGroup", .hasEditableAncestor = true}, Kind::textInput},
        {{.role = "AXTextField", .hasEditableAncestor = true}, Kind::textInput},
        {{.role = "AXTextField"}, Kind::editableIfValueSettable},
        {{.role = "AXTextField", .isEditable = false}, Kind::blocked},
        {{.role = "AXGroup", .isEnabled = false}, Kind::blocked},
        {{}, Kind::unknown},
        {{.role = "AXUnknown"}, Kind::unknown},
        {{.role = "AXSlider"}, Kind::blocked},
        {{.role = "AXGroup", .hasVerticalScrollBar = true, .frame = frame}, Kind::scrollContainer},
        {{.role = "AXGroup", .subrole = "AXLandmarkMain", .frame = frame}, Kind::scrollContainer},
        {{.role = "AXScrollArea", .frame = DesktopRect{0, 0, 0, 100}},
         Kind::scrollContainerWithoutFrame},
        {{.role = "AXScrollArea"}, Kind::scrollContainerWithoutFrame},
        {{.role = "AXGroup"}, Kind::inspectParent},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.snapshot.classification().kind, row.expected)
            << row.snapshot.role.value_or("-");
    }
}

} // namespace
} // namespace tarvello

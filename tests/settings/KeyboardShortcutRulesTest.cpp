#include "settings/KeyboardShortcutRules.h"
#include "settings/ExcludedApplicationList.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Key = TarvelloModifierKey;
using Trigger = KeyboardTrigger;

// The titles with "|" for a separator, "!" before a disabled entry, "*" before the selection.
std::vector<std::string> shown(const ModifierPopupContent& content) {
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < content.items.size(); ++index) {
        const auto& item = content.items[index];
        if (item.isSeparator) {
            lines.push_back("|");
            continue;
        }
        lines.push_back(std::string(content.selectedIndex == index ? "*" : "") +
                        (item.isEnabled ? "" : "!") + item.title);
    }
    return lines;
}

TEST(KeyboardShortcutRulesTest, ThePopupsListTheirGroupsAndMarkConflicts) {
    struct Case {
        Trigger trigger;
        Key badge;
        Key launcher;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {Trigger::badge,
         Key::leftOrRightOption,
         Key::rightCommand,
         {"-", "*Left or Right Alt", "Left Alt", "Right Alt"}},
        {Trigger::launcher,
         Key::none,
         Key::none,
         {"*-", "|", "Left or Right Ctrl", "Left Ctrl", "Right Ctrl", "|", "Left or Right Super",
          "Left Super", "Right Super", "|", "Left or Right Shift", "Left Shift", "Right Shift"}},
        // An imported badge trigger outside the badge list.
        {Trigger::badge,
         Key::leftCommand,
         Key::rightCommand,
         {"-", "Left or Right Alt", "Left Alt", "Right Alt"}},
        {Trigger::launcher,
         Key::leftCommand,
         Key::rightCommand,
         {"-", "|", "!Left or Right Ctrl (Used by Badge)", "!Left Ctrl (Used by Badge)",
          "*Right Ctrl", "|", "Left or Right Super", "Left Super", "Right Super", "|",
          "Left or Right Shift", "Left Shift", "Right Shift"}},
        // A stored conflict keeps the selected entry enabled.
        {Trigger::launcher,
         Key::leftCommand,
         Key::leftOrRightCommand,
         {"-", "|", "*Left or Right Ctrl (Used by Badge)", "!Left Ctrl (Used by Badge)",
          "Right Ctrl", "|", "Left or Right Super", "Left Super", "Right Super", "|",
          "Left or Right Shift", "Left Shift", "Right Shift"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(triggerPopupContent(c.trigger, c.badge, c.launcher)), c.expected)
            << rawValue(c.badge) << " " << rawValue(c.launcher);
    }
}

TEST(KeyboardShortcutRulesTest, ATriggerTakesOnlyItsOwnFreeChoices) {
    struct Case {
        Trigger trigger;
        Key choice;
        Key other;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {Trigger::badge, Key::none, Key::none, true},
        {Trigger::launcher, Key::none, Key::none, true},
        {Trigger::badge, Key::leftOption, Key::rightCommand, true},
        {Trigger::badge, Key::leftCommand, Key::rightCommand, false}, // not a badge choice
        {Trigger::launcher, Key::leftOption, Key::none, false},       // not a Launcher choice
        {Trigger::launcher, Key::leftOrRightCommand, Key::leftCommand, false}, // shares 55
        {Trigger::launcher, Key::rightCommand, Key::leftCommand, true},
        {Trigger::badge, Key::leftOrRightOption, Key::leftOrRightOption, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTriggerChoiceAccepted(c.trigger, c.choice, c.other), c.accepted)
            << rawValue(c.choice) << " against " << rawValue(c.other);
    }
}

TEST(KeyboardShortcutRulesTest, ASideCannotTakeTheOtherSidesKey) {
    auto stored = TarvelloItemNavigationShortcut::makeDefault(); // 33 "[" and 30 "]"
    using Side = ItemNavigationSide;
    EXPECT_FALSE(itemNavigationShortcutRecording(stored, Side::left, {30, "]"}));
    EXPECT_FALSE(itemNavigationShortcutRecording(stored, Side::right, {33, "["}));
    EXPECT_EQ(itemNavigationShortcutRecording(stored, Side::left, {33, "["}), stored);
    auto recorded = itemNavigationShortcutRecording(stored, Side::right, {47, "."});
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->left, stored.left);
    EXPECT_EQ(recorded->right, (TarvelloRecordedKey{47, "."}));
}

TarvelloHintModeExcludedApplication entry(std::optional<std::string> identifier, std::string path,
                                          std::string name = "App") {
    return {std::move(identifier), std::move(path), std::move(name)};
}

TEST(ExcludedApplicationListTest, OneApplicationByIdentifierElseByPath) {
    EXPECT_TRUE(isSameExcludedApplication(entry("a", "/x"), entry("a", "/y")));
    EXPECT_TRUE(isSameExcludedApplication(entry("a", "/x"), entry("b", "/x")));
    EXPECT_TRUE(isSameExcludedApplication(entry(std::nullopt, "/x"), entry("b", "/x")));
    EXPECT_FALSE(isSameExcludedApplication(entry(std::nullopt, "/x"), entry("a", "/y")));
    EXPECT_FALSE(isSameExcludedApplication(entry("a", "/x"), entry("b", "/y")));

    std::vector stored{entry("a", "/a"), entry("b", "/b"), entry(std::nullopt, "/c")};
    EXPECT_EQ(
        excludedApplicationsAdding(stored, entry("a", "/moved", "A2")),
        (std::vector{entry("b", "/b"), entry(std::nullopt, "/c"), entry("a", "/moved", "A2")}));
    EXPECT_EQ(excludedApplicationsRemoving(stored, entry("z", "/c")),
              (std::vector{entry("a", "/a"), entry("b", "/b")}));
}

TEST(ExcludedApplicationListTest, TheMenuOffersRegularBundledOthersOnceByName) {
    tarvello::testing::TestEnvironment env;
    auto app = [](int pid, std::optional<std::string> identifier, std::optional<std::string> path,
                  std::string name,
                  platform::ActivationPolicy policy = platform::ActivationPolicy::regular) {
        platform::RunningApplicationState state;
        state.processIdentifier = pid;
        state.bundleIdentifier = std::move(identifier);
        state.bundlePath = std::move(path);
        state.localizedName = std::move(name);
        state.activationPolicy = policy;
        return std::make_shared<platform::RunningApplication>(state);
    };
    std::vector<std::shared_ptr<platform::RunningApplication>> running = {
        app(1, "org.zed", "/apps/zed.desktop", "zed"),
        app(2, "co.morvane.Tarvello", "/opt/tarvello/bin", "Tarvello"),
        app(99, "co.morvane.Tarvello", "/elsewhere/tarvello", "Tarvello"),
        app(3, "org.agent", "/apps/agent.desktop", "Agent", platform::ActivationPolicy::accessory),
        app(4, "org.tool", std::nullopt, "Tool"),
        app(5, "org.listed", "/apps/listed.desktop", "Listed"),
        app(6, "org.alpha", "/apps/alpha.desktop", "Alpha"),
        app(7, "org.alpha", "/apps/alpha.desktop", "Alpha"),
        app(8, "org.beta", "/apps/beta.desktop", "beta"),
        app(9, "org.gamma", "/apps/gamma.desktop", "Beta"),
    };
    auto candidates = excludedApplicationCandidates(running, "/opt/tarvello/bin", 99,
                                                    {entry("org.listed", "/elsewhere")});
    std::vector<std::string> names;
    for (const auto& candidate : candidates) {
        names.push_back(candidate.displayName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Beta", "zed"}));
    EXPECT_EQ(candidates.front(), entry("org.alpha", "/apps/alpha.desktop", "Alpha"));
    EXPECT_TRUE(excludedApplicationCandidates({}, "/opt/tarvello/bin", 99, {}).empty());
}

} // namespace

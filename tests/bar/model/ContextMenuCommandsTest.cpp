#include "bar/model/ContextMenuCommands.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvello;
using Shortcut = LauncherMenuShortcutPresentation;

namespace {

using Modifiers = Shortcut::Modifiers;
constexpr Modifiers control = Modifiers::control, option = Modifiers::option,
                    shift = Modifiers::shift, command = Modifiers::command, none{};

LauncherAXMenuNode commandNode(const std::string& id, bool enabled = true) {
    LauncherAXMenuNode node;
    node.id = id;
    node.title = id;
    LauncherAXMenuCommandItem item;
    item.id = id;
    item.title = "Do " + id;
    item.menuPathDescription = "File > " + id;
    item.isEnabled = enabled;
    node.command = item;
    return node;
}

LauncherAXMenuNode folder(const std::string& title, std::vector<LauncherAXMenuNode> children) {
    LauncherAXMenuNode node;
    node.id = title;
    node.title = title;
    node.children = std::move(children);
    return node;
}

ResolvedAXMenuCommand resolvedWith(const LauncherAXMenuNode& node, std::optional<Shortcut> key) {
    return {*node.command, {0}, 42, std::move(key)};
}

TEST(ContextMenuCommandsTest, SignaturesNeedACommandModifierOrAFunctionKey) {
    struct Case {
        const char* name;
        Shortcut shortcut;
        bool accepted;
    };
    const Case cases[] = {
        {"command S", {"⌘S", "s", command}, true},
        {"control option", {"⌃⌥X", "x", Modifiers{control, option}}, true},
        {"shift alone", {"⇧A", "A", shift}, false},
        {"no modifier", {"A", "a", none}, false},
        {"F5 alone", {"F5", "\uF708", none}, true},
        {"F35 alone", {"F35", "\uF726", none}, true},
        {"past F35", {"", "\uF727", none}, false},
        {"two characters", {"⌘ab", "ab", command}, false},
        {"no key", {"⌘", std::nullopt, command}, false},
        {"one cluster of two scalars", {"⌘é", "e\u0301", command}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeShortcutSignature(c.shortcut).has_value(), c.accepted) << c.name;
    }
}

TEST(ContextMenuCommandsTest, AKeyEquivalentShowsOnlyWhenNoOtherCommandSharesIt) {
    auto save = commandNode("save");
    auto export_ = commandNode("export");
    auto upper = commandNode("upper");
    auto reload = commandNode("reload", false);
    auto unresolved = commandNode("lost");
    auto tree = folder(
        "root", {folder("File", {save, reload}), folder("Edit", {export_, upper}), unresolved});
    ResolvedMenuCommands resolved{
        {"save", resolvedWith(save, Shortcut{"⌘S", "s", command})},
        {"export", resolvedWith(export_, Shortcut{"⌘S", "s", command})},
        {"upper", resolvedWith(upper, Shortcut{"⇧U", "U", shift})},
        {"reload", resolvedWith(reload, Shortcut{"F5", "\uF708", none})},
    };
    auto unique = uniqueShortcutSignatures({&tree}, resolved);
    EXPECT_EQ(unique, (ShortcutSignatures{{"\uF708", 0}}));

    auto shownSave = presentMenuCommand(*save.command, resolved, &unique);
    EXPECT_EQ(shownSave.keyEquivalent, "");
    EXPECT_EQ(shownSave.toolTip, "File > save \u2014 ⌘S");
    EXPECT_TRUE(shownSave.isEnabled);

    auto shownUpper = presentMenuCommand(*upper.command, resolved, &unique);
    EXPECT_EQ(shownUpper.keyEquivalent, "");
    EXPECT_EQ(shownUpper.toolTip, "File > upper \u2014 ⇧U");

    // Resolved but disabled: disabled, still runnable and keyed.
    auto shownReload = presentMenuCommand(*reload.command, resolved, &unique);
    EXPECT_FALSE(shownReload.isEnabled);
    EXPECT_TRUE(shownReload.resolved);
    EXPECT_EQ(shownReload.keyEquivalent, "\uF708");
    EXPECT_EQ(shownReload.keyEquivalentModifiers, 0);
    EXPECT_EQ(shownReload.toolTip, "File > reload");

    auto shownLost = presentMenuCommand(*unresolved.command, resolved, &unique);
    EXPECT_FALSE(shownLost.isEnabled);
    EXPECT_FALSE(shownLost.resolved);
    EXPECT_EQ(shownLost.toolTip, "File > lost");

    // Without a set (recommended commands) no key, and the shortcut stays in the tool tip.
    ResolvedMenuCommands alone{{"reload", resolved.at("reload")}};
    auto recommended = presentMenuCommand(*reload.command, alone, nullptr);
    EXPECT_EQ(recommended.keyEquivalent, "");
    EXPECT_EQ(recommended.toolTip, "File > reload \u2014 F5");
}

TEST(ContextMenuCommandsTest, TreesBuildBottomUpLeavingOutEmptyFoldersAtAnyDepth) {
    using Item = std::string;
    std::function<Item(const LauncherAXMenuCommandItem&)> command =
        [](const LauncherAXMenuCommandItem& item) { return item.id; };
    std::function<Item(const LauncherAXMenuNode&, std::vector<Item>)> menu =
        [](const LauncherAXMenuNode& node, std::vector<Item> items) {
            std::string joined = node.title + "(";
            for (const auto& item : items) {
                joined += item + " ";
            }
            return joined + ")";
        };
    auto tree = folder("root", {folder("Empty", {folder("Deeper", {})}),
                                folder("File", {commandNode("new")}), commandNode("quit")});
    EXPECT_EQ(buildMenuTree(tree, command, menu), "root(File(new ) quit )");
    EXPECT_EQ(buildMenuTree(folder("Empty", {}), command, menu), std::nullopt);

    // Ten thousand levels: no stack exhaustion in the walk or the signatures.
    LauncherAXMenuNode deep = commandNode("bottom");
    for (int level = 0; level < 10000; ++level) {
        LauncherAXMenuNode parent;
        parent.title = "m";
        parent.children.push_back(std::move(deep));
        deep = std::move(parent);
    }
    auto built = buildMenuTree(deep, command, menu);
    ASSERT_TRUE(built);
    EXPECT_NE(built->find("bottom"), std::string::npos);
    EXPECT_TRUE(uniqueShortcutSignatures({&deep}, {}).empty());
    // And it goes away without recursing either.
}

} // namespace

#include "bar/model/ContextMenuPlacement.h"

namespace {

TEST(ContextMenuPlacementTest, KeepsEightPointsInsideTheVisibleFrame) {
    using namespace tarvello::ContextMenuPlacement;
    platform::ScreenRect limits{0, 40, 1440, 836};
    // Centred, 6 above the button's top (y up: the top edge is the larger y).
    EXPECT_EQ(topLeft({600, 0, 120, 42}, limits, {200, 100}), (platform::ScreenPoint{560, 148}));
    // At the left and right edges, and under the top.
    EXPECT_EQ(topLeft({0, 0, 40, 42}, limits, {200, 100}).x, 8);
    EXPECT_EQ(topLeft({1420, 0, 20, 42}, limits, {200, 100}).x, 1440 - 8 - 200);
    EXPECT_EQ(topLeft({600, 800, 120, 42}, limits, {200, 100}).y, 876 - 8);
    // Narrower than the menu: the left margin wins.
    EXPECT_EQ(topLeft({0, 0, 40, 42}, {0, 0, 100, 500}, {200, 100}).x, 8);
    EXPECT_EQ(estimatedSize({1, 2, 1}).width, 260);
    EXPECT_EQ(estimatedSize({1, 2, 1}).height, 4 * 22);
    EXPECT_EQ(estimatedSize({0, 0, 0}).height, 22);
    EXPECT_EQ(estimatedSize({0, 2, 5}).height, 2 * 22 + 5 * 24);
}

} // namespace

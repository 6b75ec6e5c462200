#pragma once

#include "launcher/commands/LauncherAXMenu.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// A command shortcut as the context menu compares them: the key and the modifier bits.
struct TarvelloWindowContextMenuShortcutSignature {
    std::string keyEquivalent;
    std::uint8_t modifierRawValue = 0;

    auto operator<=>(const TarvelloWindowContextMenuShortcutSignature&) const = default;
};

using ResolvedMenuCommands = std::map<std::string, ResolvedAXMenuCommand>;
using ShortcutSignatures = std::set<TarvelloWindowContextMenuShortcutSignature>;

// A shortcut that can stand as a menu key equivalent: one character with Control, Option or
// Command, or a function key (F1 to F35) alone; none otherwise.
std::optional<TarvelloWindowContextMenuShortcutSignature>
makeShortcutSignature(const LauncherMenuShortcutPresentation& shortcut);

// The signatures exactly one command of the trees carries, enabled or not. Walks the trees
// without recursion, so any depth is safe.
ShortcutSignatures uniqueShortcutSignatures(const std::vector<const LauncherAXMenuNode*>& roots,
                                            const ResolvedMenuCommands& resolved);

// What a command's menu item shows.
struct ContextMenuCommandPresentation {
    std::string title;
    bool isEnabled = false;
    // Present when the harvest resolved the command: the item's action runs it.
    std::optional<ResolvedAXMenuCommand> resolved;
    // Empty: none.
    std::string keyEquivalent;
    // The modifier bits of the key equivalent.
    std::uint8_t keyEquivalentModifiers = 0;
    std::string toolTip;
};

// Shows the resolved shortcut as key equivalent only when `unique` holds it (no set: never).
ContextMenuCommandPresentation presentMenuCommand(const LauncherAXMenuCommandItem& command,
                                                  const ResolvedMenuCommands& resolved,
                                                  const ShortcutSignatures* unique);

// The items of a menu tree, built bottom-up without recursion: `command` makes a command's item,
// `folder` a menu's from its children's items (called only when at least one child gave an
// item). A folder whose descendants give nothing gives nothing.
template <class Item>
std::optional<Item>
buildMenuTree(const LauncherAXMenuNode& root,
              const std::function<Item(const LauncherAXMenuCommandItem&)>& command,
              const std::function<Item(const LauncherAXMenuNode&, std::vector<Item>)>& folder) {
    struct Frame {
        const LauncherAXMenuNode* node;
        std::size_t nextChild = 0;
        std::vector<Item> items;
    };
    std::vector<Frame> stack{{&root, 0, {}}};
    std::optional<Item> finished;
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.node->command) {
            finished = command(*top.node->command);
        } else if (top.nextChild < top.node->children.size()) {
            stack.push_back({&top.node->children[top.nextChild++], 0, {}});
            continue;
        } else if (!top.items.empty()) {
            finished = folder(*top.node, std::move(top.items));
        } else {
            finished.reset();
        }
        stack.pop_back();
        if (!stack.empty() && finished) {
            stack.back().items.push_back(std::move(*finished));
        }
    }
    return finished;
}

} // namespace tarvello

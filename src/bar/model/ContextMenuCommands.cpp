#include "bar/model/ContextMenuCommands.h"

#include "platform/text/Graphemes.h"
#include "platform/text/UTF8.h"

#include <map>

namespace tarvello {

namespace {

using Modifiers = LauncherMenuShortcutPresentation::Modifiers;

constexpr char32_t firstFunctionKey = 0xF704;
constexpr char32_t lastFunctionKey = 0xF726;

std::optional<TarvelloWindowContextMenuShortcutSignature>
signatureOf(const std::string& id, const ResolvedMenuCommands& resolved) {
    auto found = resolved.find(id);
    if (found == resolved.end() || !found->second.shortcut) {
        return std::nullopt;
    }
    return makeShortcutSignature(*found->second.shortcut);
}

} // namespace

std::optional<TarvelloWindowContextMenuShortcutSignature>
makeShortcutSignature(const LauncherMenuShortcutPresentation& shortcut) {
    if (!shortcut.keyEquivalent || platform::graphemeCount(*shortcut.keyEquivalent) != 1) {
        return std::nullopt;
    }
    auto scalars = platform::decodeUTF8(*shortcut.keyEquivalent);
    if (scalars.empty()) {
        return std::nullopt;
    }
    auto scalar = scalars.front();
    bool hasCommandModifier =
        !shortcut.modifiers.isDisjoint({Modifiers::control, Modifiers::option, Modifiers::command});
    bool isFunctionKey = scalar >= firstFunctionKey && scalar <= lastFunctionKey;
    if (!hasCommandModifier && !isFunctionKey) {
        return std::nullopt;
    }
    return TarvelloWindowContextMenuShortcutSignature{*shortcut.keyEquivalent,
                                                      shortcut.modifiers.rawValue};
}

ShortcutSignatures uniqueShortcutSignatures(const std::vector<const LauncherAXMenuNode*>& roots,
                                            const ResolvedMenuCommands& resolved) {
    std::map<TarvelloWindowContextMenuShortcutSignature, int> counts;
    std::vector<const LauncherAXMenuNode*> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        if (node->command) {
            if (auto signature = signatureOf(node->command->id, resolved)) {
                ++counts[*signature];
            }
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    ShortcutSignatures unique;
    for (const auto& [signature, count] : counts) {
        if (count == 1) {
            unique.insert(signature);
        }
    }
    return unique;
}

ContextMenuCommandPresentation presentMenuCommand(const LauncherAXMenuCommandItem& command,
                                                  const ResolvedMenuCommands& resolved,
                                                  const ShortcutSignatures* unique) {
    ContextMenuCommandPresentation shown;
    shown.title = command.title;
    if (auto found = resolved.find(command.id); found != resolved.end()) {
        shown.resolved = found->second;
    }
    shown.isEnabled = command.isEnabled && shown.resolved;
    const auto* shortcut =
        shown.resolved && shown.resolved->shortcut ? &*shown.resolved->shortcut : nullptr;
    bool isShortcutShown = false;
    if (unique && shortcut && shortcut->keyEquivalent) {
        auto signature = makeShortcutSignature(*shortcut);
        if (signature && unique->count(*signature)) {
            shown.keyEquivalent = *shortcut->keyEquivalent;
            shown.keyEquivalentModifiers = shortcut->modifiers
                                               .intersection({Modifiers::control, Modifiers::option,
                                                              Modifiers::shift, Modifiers::command})
                                               .rawValue;
            isShortcutShown = true;
        }
    }
    for (const auto* text : {&command.menuPathDescription,
                             shortcut && !isShortcutShown ? &shortcut->displayText : nullptr}) {
        if (text && !text->empty()) {
            shown.toolTip += (shown.toolTip.empty() ? "" : " \u2014 ") + *text;
        }
    }
    return shown;
}

} // namespace tarvello

#include "launcher/commands/LauncherRecommendedMenuCommands.h"

#include "platform/text/StringComparison.h"
#include "storage/database/TarvelloSettingsDatabase.h"

#include <algorithm>
#include <unordered_set>

namespace tarvello {

namespace {

std::int64_t usageCount(const LauncherAXMenuCommandItem& command,
                        const LauncherMenuCommandUsageCounts& usage) {
    auto found = usage.find(command.usageKey);
    return found == usage.end() ? 0 : found->second;
}

} // namespace

std::vector<LauncherAXMenuCommandItem>
flattenMenuCommands(const std::vector<LauncherAXMenuNode>& nodes) {
    std::vector<LauncherAXMenuCommandItem> commands;
    // Without recursion: a harvested tree may be deep.
    std::vector<const LauncherAXMenuNode*> pending;
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        pending.push_back(&*node);
    }
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        if (node->command) {
            commands.push_back(*node->command);
            continue;
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    return commands;
}

std::string menuCommandSortText(const LauncherAXMenuCommandItem& command) {
    if (command.menuPathDescription.empty()) {
        return command.title;
    }
    return command.menuPathDescription + " > " + command.title;
}

bool menuCommandPrecedes(const LauncherAXMenuCommandItem& a, const LauncherAXMenuCommandItem& b,
                         const LauncherMenuCommandUsageCounts& usage) {
    auto countA = usageCount(a, usage);
    auto countB = usageCount(b, usage);
    if (countA != countB) {
        return countA > countB;
    }
    return platform::localizedStandardCompare(menuCommandSortText(a), menuCommandSortText(b)) < 0;
}

void sortMenuCommandsByUsage(std::vector<LauncherAXMenuCommandItem>& commands,
                             const LauncherMenuCommandUsageCounts& usage) {
    std::stable_sort(commands.begin(), commands.end(), [&](const auto& a, const auto& b) {
        return menuCommandPrecedes(a, b, usage);
    });
}

std::vector<LauncherAXMenuCommandItem>
recommendedMenuCommands(const std::vector<LauncherAXMenuNode>& roots) {
    auto commands = flattenMenuCommands(roots);
    std::erase_if(commands, [](const auto& command) { return !command.isEnabled; });
    if (commands.empty()) {
        return {};
    }
    std::unordered_set<LauncherMenuCommandUsageKey> keys;
    for (const auto& command : commands) {
        keys.insert(command.usageKey);
    }
    auto database = TarvelloSettingsDatabase::shared();
    auto usage = database ? database->loadMenuCommandUsage(keys) : LauncherMenuCommandUsageCounts{};
    std::erase_if(commands, [&](const auto& command) { return usageCount(command, usage) <= 0; });
    sortMenuCommandsByUsage(commands, usage);
    if (commands.size() > launcherRecommendedMenuCommandLimit) {
        commands.resize(launcherRecommendedMenuCommandLimit);
    }
    return commands;
}

} // namespace tarvello

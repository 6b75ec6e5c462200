#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// Names one menu command's learned usage: the application's canonical path and the command's
// menu path (titles joined with " > "). Never written to a file.
struct LauncherMenuCommandUsageKey {
    std::string applicationSelectionKey;
    std::string commandKey;

    bool operator==(const LauncherMenuCommandUsageKey&) const = default;
};

// A key only when both texts are non-empty.
std::optional<LauncherMenuCommandUsageKey>
makeLauncherMenuCommandUsageKey(std::string_view applicationKey, std::string_view commandKey);

} // namespace tarvello

template <>
struct std::hash<tarvello::LauncherMenuCommandUsageKey> {
    std::size_t operator()(const tarvello::LauncherMenuCommandUsageKey& key) const {
        auto seed = std::hash<std::string>{}(key.applicationSelectionKey);
        seed ^= std::hash<std::string>{}(key.commandKey) + 0x9e3779b97f4a7c15ULL + (seed << 6) +
                (seed >> 2);
        return seed;
    }
};

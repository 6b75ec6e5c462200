#include "storage/LauncherMenuCommandUsageKey.h"

namespace tarvello {

std::optional<LauncherMenuCommandUsageKey>
makeLauncherMenuCommandUsageKey(std::string_view applicationKey, std::string_view commandKey) {
    if (applicationKey.empty() || commandKey.empty()) {
        return std::nullopt;
    }
    return LauncherMenuCommandUsageKey{std::string(applicationKey), std::string(commandKey)};
}

} // namespace tarvello

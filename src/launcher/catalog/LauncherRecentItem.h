#pragma once

#include "platform/core/Date.h"

#include <optional>
#include <string>

namespace tarvello {

// A recent file or folder shown by the Launcher.
struct LauncherRecentItem {
    enum class Kind { file, folder };

    std::string title;
    // File URL, as an absolute path.
    std::string url;
    Kind kind = Kind::file;
    std::optional<platform::Date> lastUsedAt{};
    std::optional<platform::Date> modifiedAt{};

    bool operator==(const LauncherRecentItem&) const = default;
};

} // namespace tarvello

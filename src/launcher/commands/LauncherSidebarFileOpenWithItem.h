#pragma once

#include <optional>
#include <string>

namespace tarvello {

// One application offered under "Open with" for the selected file or folder.
struct LauncherSidebarFileOpenWithItem {
    std::string applicationURL;
    std::string title;
    std::string subtitle;
    std::optional<std::string> systemImageName{};
    bool isEnabled = true;

    bool operator==(const LauncherSidebarFileOpenWithItem&) const = default;
};

} // namespace tarvello

#pragma once

#include "platform/fs/URL.h"
#include "stash/StashIcon.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One application an item can be opened with.
struct StashOpenApplicationOption {
    platform::URL applicationURL;
    std::string displayName;
    std::optional<StashIcon> icon; // 16 by 16 points
    bool isDefault = false;
};

// The applications that open `url`: the default one first, then the others by name, each once.
// Main thread.
std::vector<StashOpenApplicationOption> stashOpenWithApplications(const platform::URL& url);

// The name of the application that opens `url` by default; none when nothing does.
std::optional<std::string> stashDefaultApplicationDisplayName(const platform::URL& url);

} // namespace tarvello

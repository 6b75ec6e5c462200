#pragma once

#include "foundation/TarvelloSettingsApplications.h"
#include "platform/fs/URL.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One entry of the Default Terminal or Default Editor pop-up.
struct DefaultApplicationMenuItem {
    enum class Kind { automatic, application, separator, choose };
    Kind kind = Kind::separator;
    std::string title;
    // The application's path: the automatic one's for `automatic` (when there is one).
    std::optional<std::string> path;

    bool operator==(const DefaultApplicationMenuItem&) const = default;
};

struct DefaultApplicationMenu {
    std::vector<DefaultApplicationMenuItem> items;
    int selectedIndex = 0;
};

// The name an application is listed under; `preferredName` is the candidate's own.
using ApplicationNaming = std::function<std::string(
    const platform::URL& application, const std::optional<std::string>& preferredName)>;

// Automatic (with the first installed candidate's name), the installed candidates once each, the
// stored application when it is no candidate, then "Choose...". The stored application is
// selected, else Automatic.
DefaultApplicationMenu
makeDefaultApplicationMenu(const std::vector<TarvelloSettings::PreferredApplicationCandidate>& list,
                           const std::optional<platform::URL>& stored,
                           const ApplicationNaming& name);

// The path an application is listed and compared under.
std::string standardizedApplicationPath(const platform::URL& application);

} // namespace tarvello

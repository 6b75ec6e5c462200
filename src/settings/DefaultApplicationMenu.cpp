#include "settings/DefaultApplicationMenu.h"

#include <set>

namespace tarvello {

using Item = DefaultApplicationMenuItem;

std::string standardizedApplicationPath(const platform::URL& application) {
    return application.standardized().path();
}

DefaultApplicationMenu
makeDefaultApplicationMenu(const std::vector<TarvelloSettings::PreferredApplicationCandidate>& list,
                           const std::optional<platform::URL>& stored,
                           const ApplicationNaming& name) {
    DefaultApplicationMenu menu;
    auto automatic = TarvelloSettings::resolveInstalledApplicationURL(list);
    Item first{Item::Kind::automatic, "Automatic", std::nullopt};
    if (automatic) {
        first.title = "Automatic (" + name(*automatic, std::nullopt) + ")";
        first.path = standardizedApplicationPath(*automatic);
    }
    menu.items.push_back(std::move(first));
    menu.items.push_back({});

    std::set<std::string> listed;
    for (const auto& candidate : list) {
        auto resolved = TarvelloSettings::resolveInstalledApplicationURL({candidate});
        if (!resolved) {
            continue;
        }
        auto path = standardizedApplicationPath(*resolved);
        if (!listed.insert(path).second) {
            continue;
        }
        menu.items.push_back(
            {Item::Kind::application, name(*resolved, candidate.displayName), path});
    }
    if (stored && !listed.contains(standardizedApplicationPath(*stored))) {
        menu.items.push_back({Item::Kind::application, name(*stored, std::nullopt),
                              standardizedApplicationPath(*stored)});
    }
    menu.items.push_back({});
    menu.items.push_back({Item::Kind::choose, "Choose...", std::nullopt});

    if (stored) {
        auto storedPath = standardizedApplicationPath(*stored);
        for (std::size_t index = 0; index < menu.items.size(); ++index) {
            const auto& item = menu.items[index];
            if (item.kind == Item::Kind::application && item.path == storedPath) {
                menu.selectedIndex = static_cast<int>(index);
                break;
            }
        }
    }
    return menu;
}

} // namespace tarvello

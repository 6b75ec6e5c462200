#include "settings/SettingsPages.h"

#include "settings/AboutViewController.h"
#include "settings/GeneralViewController.h"
#include "settings/PlaceholderSettingsPage.h"

namespace tarvello {

SettingsPageList makeSettingsPages(const SettingsServices& services) {
    return {
        std::make_unique<GeneralViewController>(services),
        std::make_unique<PlaceholderSettingsPage>(),     // Bar
        std::make_unique<PlaceholderSettingsPage>(),     // Search
        std::make_unique<PlaceholderSettingsPage>(),     // Keyboard
        std::make_unique<PlaceholderSettingsPage>(),     // Updates
        std::make_unique<AboutViewController>(services), // About
    };
}

} // namespace tarvello

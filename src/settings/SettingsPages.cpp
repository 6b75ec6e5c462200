#include "settings/SettingsPages.h"

#include "settings/AboutViewController.h"
#include "settings/BarViewController.h"
#include "settings/GeneralViewController.h"
#include "settings/KeyboardSettingsViewController.h"
#include "settings/SearchViewController.h"
#include "settings/UpdatesViewController.h"

namespace tarvello {

SettingsPageList makeSettingsPages(const SettingsServices& services) {
    return {
        std::make_unique<GeneralViewController>(services),
        std::make_unique<BarViewController>(),
        std::make_unique<SearchViewController>(services),
        std::make_unique<KeyboardSettingsViewController>(services),
        std::make_unique<UpdatesViewController>(),
        std::make_unique<AboutViewController>(services),
    };
}

} // namespace tarvello

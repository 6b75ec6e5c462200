#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsServices.h"

#include <array>
#include <memory>

namespace tarvello {

// The six pages of the preferences, in toolbar order (`preferencesTabItems`).
using SettingsPageList = std::array<std::unique_ptr<SettingsPage>, 6>;

// Makes the program's pages. A tab is plugged in here: one line each.
SettingsPageList makeSettingsPages(const SettingsServices& services);

} // namespace tarvello

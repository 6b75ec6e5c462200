#include "settings/PreferencesTabs.h"

#include <array>

namespace tarvello {

namespace {

constexpr std::array<PreferencesTabItem, 6> items{{
    {PreferencesTab::general, "general", "General", "gearshape"},
    {PreferencesTab::bar, "bar", "Bar", "menubar.rectangle"},
    {PreferencesTab::search, "search", "Search", "magnifyingglass"},
    {PreferencesTab::keyboard, "keyboard", "Keyboard", "keyboard"},
    {PreferencesTab::updates, "updates", "Updates", "arrow.triangle.2.circlepath"},
    {PreferencesTab::about, "about", "About", "info.circle"},
}};

} // namespace

std::span<const PreferencesTabItem> preferencesTabItems() {
    return items;
}

std::size_t indexOfPreferencesTab(PreferencesTab tab) {
    return static_cast<std::size_t>(tab);
}

std::optional<PreferencesTab> preferencesTabNamed(std::string_view identifier) {
    for (const auto& item : items) {
        if (item.identifier == identifier) {
            return item.tab;
        }
    }
    return std::nullopt;
}

} // namespace tarvello

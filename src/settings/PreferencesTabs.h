#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tarvello {

// The preferences tabs in toolbar order; the position is also the number of its Command-digit.
enum class PreferencesTab { general, bar, search, keyboard, updates, about };

struct PreferencesTabItem {
    PreferencesTab tab;
    // Its name for `--tarvello-open-settings-tab=`.
    std::string_view identifier;
    std::string_view label;
    std::string_view symbolName;
};

std::span<const PreferencesTabItem> preferencesTabItems();
std::size_t indexOfPreferencesTab(PreferencesTab tab);
// By identifier, exactly.
std::optional<PreferencesTab> preferencesTabNamed(std::string_view identifier);

} // namespace tarvello

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The tabs of the Stash detail; the raw value is the segment's position.
enum class StashDetailTab { stash = 0, clipboard = 1, notes = 2 };

inline constexpr int stashDetailTabCount = 3;

// "1 item" or "<n> items" on the Stash and Clipboard tabs, "1 character" or "<n> characters"
// on the Notes tab.
std::string stashDetailCountText(StashDetailTab tab, std::size_t count);

// Command-1 to Command-3 name a tab, Shift-Command-[ and ] step from the active one and wrap;
// none for anything else.
std::optional<StashDetailTab> stashDetailTabForKey(std::uint16_t keyCode, std::uint64_t flags,
                                                   std::optional<std::string_view> characters,
                                                   StashDetailTab activeTab);

} // namespace tarvello

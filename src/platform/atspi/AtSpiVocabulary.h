#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// The bits of an object's state set ("au", two words, low word first) that are read here.
namespace AtSpiState {
inline constexpr int active = 1;
inline constexpr int checked = 4;
inline constexpr int editable = 7;
inline constexpr int enabled = 8;
inline constexpr int expanded = 10;
inline constexpr int focusable = 11;
inline constexpr int focused = 12;
inline constexpr int horizontal = 14;
inline constexpr int multiLine = 17;
inline constexpr int pressed = 20;
inline constexpr int selectable = 22;
inline constexpr int selected = 23;
inline constexpr int sensitive = 24;
inline constexpr int showing = 25;
inline constexpr int vertical = 29;
inline constexpr int visible = 30;
inline constexpr int managesDescendants = 31;
inline constexpr int indeterminate = 32;

constexpr bool has(std::uint64_t states, int bit) {
    return (states >> bit) & 1u;
}
} // namespace AtSpiState

struct AtSpiRoleMapping {
    const char* role;    // "AXButton"
    const char* subrole; // null when the role has none
};

// The element role and subrole for an object's role name ("push button"); states tell
// a multi-line text from a one-line field and an editable combo box from a pop-up.
AtSpiRoleMapping axRoleOf(std::string_view roleName, std::uint64_t states);

// The element action name for a toolkit's action ("click", "Press", "toggle"); none for
// an action with no such name. Actions that only focus ("SetFocus") have none.
std::optional<const char*> axActionOf(std::string_view toolkitAction);

} // namespace tarvello::platform

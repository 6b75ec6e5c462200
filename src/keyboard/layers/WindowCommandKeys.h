#pragma once

#include "keyboard/WindowCommand.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

// The command of a key press: `character` as the key typed it (one character), `keyCode` the
// key's virtual code. Pure.
WindowCommand windowCommandForKey(const std::optional<std::string>& character,
                                  std::uint16_t keyCode, bool shift);

// The placement of a command, or `noWindowPlacement`; only the low 8 bits of the number count.
WindowPlacement windowPlacementIndexForCommand(std::uint8_t command);
inline WindowPlacement windowPlacementIndexForCommand(WindowCommand command) {
    return windowPlacementIndexForCommand(static_cast<std::uint8_t>(command));
}

} // namespace tarvello

#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tarvello::platform {

// A symbol the views ask for by the desktop's name, and the glyph that stands for it in the
// Material Icons font.
struct SymbolName {
    std::string_view name;      // "lock.fill"
    char16_t codepoint = 0;     // the font's glyph
    std::string_view glyphName; // the font's own name for it, for a reader of the table
};

// Every known symbol, sorted by name; names are unique.
std::span<const SymbolName> symbolNames();
std::optional<char16_t> symbolCodepoint(std::string_view name);

} // namespace tarvello::platform

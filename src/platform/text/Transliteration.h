#pragma once

#include <string>
#include <string_view>

namespace tarvello::platform {

// Latin letters as their nearest ASCII spelling ("Łódź" → "Lodz", "æ" → "ae", "ø" → "o"); other
// scripts and ASCII unchanged. Thread-safe.
std::string latinASCII(std::string_view text);

} // namespace tarvello::platform

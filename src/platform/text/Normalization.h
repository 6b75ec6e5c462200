#pragma once

#include <string>
#include <string_view>

namespace tarvello::platform {

// Unicode normalisation forms of UTF-8 text; ill-formed UTF-8 reads as U+FFFD.
std::string normalizedNFC(std::string_view text);
std::string normalizedNFD(std::string_view text);

// Equal texts under Unicode canonical equivalence ("é" precomposed equals "e" + U+0301).
bool isCanonicallyEquivalent(std::string_view left, std::string_view right);

} // namespace tarvello::platform

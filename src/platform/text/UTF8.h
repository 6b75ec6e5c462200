#pragma once

#include <string>
#include <string_view>

namespace tarvello::platform {

// Ill-formed input never fails: each maximal ill-formed subsequence becomes one U+FFFD, and
// surrogates or values above U+10FFFF given as scalars are written as U+FFFD.
inline constexpr char32_t replacementCharacter = U'\uFFFD';

std::u32string decodeUTF8(std::string_view text);
std::string encodeUTF8(std::u32string_view scalars);
std::string encodeUTF8(char32_t scalar);
void appendUTF8(std::string& text, char32_t scalar);

bool isValidUTF8(std::string_view text);
// The text unchanged when valid, else with every ill-formed part replaced by U+FFFD.
std::string validUTF8(std::string_view text);

std::u16string encodeUTF16(std::string_view text);
std::string decodeUTF16(std::u16string_view text); // unpaired surrogates become U+FFFD

} // namespace tarvello::platform

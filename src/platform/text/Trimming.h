#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// White space: space separators and tab. Newlines: U+000A to U+000D, U+0085, U+2028, U+2029.
bool isWhitespaceOrNewline(char32_t character);
bool isNewline(char32_t character);

// Removes white space and newlines at both ends of UTF-8 text. Invalid UTF-8 is kept as is.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The pieces between runs of white space and newlines; no empty pieces. Ill-formed UTF-8 is kept
// inside the pieces.
std::vector<std::string> splittingAtWhitespaceAndNewlines(std::string_view text);

} // namespace tarvello::platform

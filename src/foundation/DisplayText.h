#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// Cleans a title or other text from another program for display: white space and line breaks
// become single spaces, control and format characters (zero-width joiners too) are removed,
// leading and trailing spaces go, and the result is cut to `maximumLength` user-perceived
// characters (so it may end in a space). None for no text, an empty result or a maximum of 0 or
// less.
std::optional<std::string> sanitizedDisplayText(std::optional<std::string_view> text,
                                                int maximumLength);

// The per-scalar step: " " for white space and line breaks (tab included), "" for control and
// format characters, the scalar itself otherwise.
std::string sanitizeDisplayScalar(char32_t scalar);

} // namespace tarvello

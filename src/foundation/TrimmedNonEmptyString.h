#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The text without white space and line breaks at either end; none for no text or when nothing
// is left. Inner white space stays.
std::optional<std::string> trimmedNonEmptyString(std::optional<std::string_view> text);

} // namespace tarvello

#pragma once

#include <compare>
#include <string_view>

namespace tarvello {

// Name orders of the user's locale, for lists of names shown to the user. Both ignore case;
// the standard order also compares runs of digits by value (disk2 before disk10).
std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b);
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

} // namespace tarvello

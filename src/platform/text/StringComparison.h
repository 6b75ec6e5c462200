#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Orders of the file browser and of localized lists, under the current locale unless one is
// given. Texts that differ only in letter case compare equivalent.

// Case-insensitive, runs of digits compared by value ("file2" before "file10").
std::weak_ordering localizedStandardCompare(std::string_view left, std::string_view right);
std::weak_ordering localizedStandardCompare(std::string_view left, std::string_view right,
                                            const std::string& locale);

// Case-insensitive, digits compared as characters.
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view left, std::string_view right);
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view left, std::string_view right,
                                                   const std::string& locale);

// Bytes whose byte order (memcmp, shorter first on a tie) is the order of
// localizedCaseInsensitiveCompare under `locale`; equivalent texts give equal keys.
std::string localizedCaseInsensitiveSortKey(std::string_view text, const std::string& locale);

} // namespace tarvello::platform

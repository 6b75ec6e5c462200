#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// A localized strings table ("InfoPlist.strings"): the old text form `"key" = "value";` with
// comments, in UTF-8 or UTF-16 (with a byte-order mark), or a property-list dictionary of
// texts. None when the bytes are neither.
std::optional<std::map<std::string, std::string>> parseStringsTable(std::string_view bytes);

} // namespace tarvello

#pragma once

#include "platform/core/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Internet date-time in UTC without fractional seconds: "2025-03-14T09:26:53Z". Fractions of a
// second are dropped (rounded down).
std::string iso8601String(Date date);

// Reads exactly "yyyy-MM-ddTHH:mm:ss" followed by "Z" or an offset "+hh:mm"/"-hh:mm". Fractional
// seconds, a bare number, a missing zone, lower-case separators or a field out of range fail.
std::optional<Date> dateFromISO8601(std::string_view text);

} // namespace tarvello::platform

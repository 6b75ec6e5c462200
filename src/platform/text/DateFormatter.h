#pragma once

#include "platform/core/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Formats and parses dates with an ICU pattern ("yyyy-MM-dd HH.mm.ss"). A locale or time zone
// left out is the current one at the moment of use.
struct DateFormatter {
    std::string pattern;
    std::optional<std::string> localeIdentifier;
    std::optional<std::string> timeZoneIdentifier;

    std::string string(Date date) const;
    // Strict: the pattern must match the whole text and every field must be in range.
    std::optional<Date> date(std::string_view text) const;

    // The locale's own pattern for a template of fields ("MMM d", "EEE"), and its short time.
    static DateFormatter fromTemplate(std::string_view skeleton,
                                      std::optional<std::string> localeIdentifier = {});
    static DateFormatter shortTime(std::optional<std::string> localeIdentifier = {});
};

} // namespace tarvello::platform

#pragma once

// Conversions between our UTF-8 strings and ICU's types; used inside platform/text only.

#include <memory>
#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tarvello::platform::icutext {

inline icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

inline icu::Locale locale(const std::string& identifier) {
    return icu::Locale::createCanonical(identifier.c_str());
}

inline std::unique_ptr<icu::TimeZone> timeZone(const std::string& identifier) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode(identifier)));
}

} // namespace tarvello::platform::icutext

#include "platform/text/DateFormatter.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/IcuText.h"

#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace tarvello::platform {

namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const DateFormatter& formatter) {
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icutext::locale(formatter.localeIdentifier.value_or(currentLocaleIdentifier()));
    auto format = std::make_unique<icu::SimpleDateFormat>(icutext::unicode(formatter.pattern),
                                                          locale, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    format->adoptTimeZone(
        icutext::timeZone(formatter.timeZoneIdentifier.value_or(currentTimeZoneIdentifier()))
            .release());
    return format;
}

std::string patternOf(const icu::SimpleDateFormat& format) {
    icu::UnicodeString pattern;
    return icutext::utf8(format.toPattern(pattern));
}

} // namespace

std::string DateFormatter::string(Date date) const {
    auto format = makeFormat(*this);
    if (!format) {
        return {};
    }
    icu::UnicodeString text;
    format->format(date.unixTime() * 1000.0, text);
    return icutext::utf8(text);
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    auto format = makeFormat(*this);
    if (!format) {
        return std::nullopt;
    }
    format->setLenient(false);
    icu::UnicodeString input = icutext::unicode(text);
    icu::ParsePosition position(0);
    UDate parsed = format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return Date::fromUnixTime(parsed / 1000.0);
}

DateFormatter DateFormatter::fromTemplate(std::string_view skeleton,
                                          std::optional<std::string> localeIdentifier) {
    auto locale = icutext::locale(localeIdentifier.value_or(currentLocaleIdentifier()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::string pattern(skeleton);
    if (U_SUCCESS(status)) {
        auto best = generator->getBestPattern(icutext::unicode(skeleton), status);
        if (U_SUCCESS(status)) {
            pattern = icutext::utf8(best);
        }
    }
    return DateFormatter{pattern, std::move(localeIdentifier), std::nullopt};
}

DateFormatter DateFormatter::shortTime(std::optional<std::string> localeIdentifier) {
    auto locale = icutext::locale(localeIdentifier.value_or(currentLocaleIdentifier()));
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    return DateFormatter{simple ? patternOf(*simple) : "HH:mm", std::move(localeIdentifier),
                         std::nullopt};
}

} // namespace tarvello::platform

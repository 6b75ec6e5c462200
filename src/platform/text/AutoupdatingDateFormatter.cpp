#include "platform/text/AutoupdatingDateFormatter.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/IcuText.h"

#include <cmath>

#include <unicode/smpdtfmt.h>

namespace tarvello::platform {

AutoupdatingDateFormatter AutoupdatingDateFormatter::shortTime() {
    return AutoupdatingDateFormatter(std::nullopt);
}

AutoupdatingDateFormatter AutoupdatingDateFormatter::fromTemplate(std::string skeleton) {
    return AutoupdatingDateFormatter(std::move(skeleton));
}

AutoupdatingDateFormatter::AutoupdatingDateFormatter(std::optional<std::string> skeleton)
    : skeleton_(std::move(skeleton)) {}

AutoupdatingDateFormatter::~AutoupdatingDateFormatter() = default;

std::string AutoupdatingDateFormatter::string(Date date) const {
    if (!std::isfinite(date.secondsSinceReferenceDate)) {
        return {};
    }
    auto locale = currentLocaleIdentifier();
    auto zone = currentTimeZoneIdentifier();
    std::lock_guard lock(mutex_);
    if (!format_ || locale != localeIdentifier_ || zone != timeZoneIdentifier_) {
        auto pattern = skeleton_ ? DateFormatter::fromTemplate(*skeleton_, locale).pattern
                                 : DateFormatter::shortTime(locale).pattern;
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(icutext::unicode(pattern),
                                                              icutext::locale(locale), status);
        if (U_FAILURE(status)) {
            return {};
        }
        format->adoptTimeZone(icutext::timeZone(zone).release());
        format_ = std::move(format);
        localeIdentifier_ = std::move(locale);
        timeZoneIdentifier_ = std::move(zone);
    }
    icu::UnicodeString text;
    format_->format(date.unixTime() * 1000.0, text);
    return icutext::utf8(text);
}

} // namespace tarvello::platform

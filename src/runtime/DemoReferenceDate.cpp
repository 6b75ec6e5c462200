#include "runtime/DemoReferenceDate.h"

#include "platform/text/CurrentLocale.h"

#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace tarvello {

platform::Date demoReferenceDateInTimeZone(const std::string& timeZoneIdentifier) {
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneIdentifier)));
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone.release(), status);
    if (U_FAILURE(status)) {
        return fallbackDemoReferenceDate;
    }
    calendar.clear();
    calendar.set(2026, UCAL_APRIL, 21, 9, 41, 0);
    UDate milliseconds = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return fallbackDemoReferenceDate;
    }
    return platform::Date::fromUnixTime(milliseconds / 1000.0);
}

platform::Date initDemoReferenceDate() {
    static const platform::Date date =
        demoReferenceDateInTimeZone(platform::currentTimeZoneIdentifier());
    return date;
}

} // namespace tarvello

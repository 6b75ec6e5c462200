#include "platform/text/GregorianCalendar.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/IcuText.h"

#include <cmath>

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>

namespace tarvello::platform {

namespace {

UDate icuDate(Date date) {
    return date.unixTime() * 1000.0;
}
Date dateFromIcu(UDate date) {
    return Date::fromUnixTime(date / 1000.0);
}

UCalendarDateFields fieldOf(CalendarUnit unit) {
    switch (unit) {
    case CalendarUnit::year:
        return UCAL_YEAR;
    case CalendarUnit::month:
        return UCAL_MONTH;
    case CalendarUnit::weekOfYear:
        return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::day:
        return UCAL_DATE;
    case CalendarUnit::hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::minute:
        return UCAL_MINUTE;
    case CalendarUnit::second:
        return UCAL_SECOND;
    }
    return UCAL_DATE;
}

std::optional<Date> timeOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    UDate time = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return dateFromIcu(time);
}

} // namespace

GregorianCalendar GregorianCalendar::current() {
    return GregorianCalendar(currentTimeZoneIdentifier(), currentLocaleIdentifier());
}

GregorianCalendar::GregorianCalendar(std::string timeZoneIdentifier, std::string localeIdentifier)
    : timeZoneIdentifier_(std::move(timeZoneIdentifier)),
      localeIdentifier_(std::move(localeIdentifier)) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_ =
        std::make_unique<icu::GregorianCalendar>(icutext::timeZone(timeZoneIdentifier_).release(),
                                                 icutext::locale(localeIdentifier_), status);
    // Day starts and set times resolve clock changes towards the instant that exists first.
    calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
}

GregorianCalendar::GregorianCalendar(const CalendarSettings& settings)
    : GregorianCalendar(settings.timeZoneIdentifier, settings.localeIdentifier) {
    setFirstWeekday(settings.firstWeekday);
}

GregorianCalendar::GregorianCalendar(const GregorianCalendar& other)
    : timeZoneIdentifier_(other.timeZoneIdentifier_), localeIdentifier_(other.localeIdentifier_),
      calendar_(other.working()) {}

GregorianCalendar& GregorianCalendar::operator=(const GregorianCalendar& other) {
    if (this != &other) {
        timeZoneIdentifier_ = other.timeZoneIdentifier_;
        localeIdentifier_ = other.localeIdentifier_;
        calendar_ = other.working();
    }
    return *this;
}

GregorianCalendar::~GregorianCalendar() = default;

// ICU calendars carry mutable state, so every operation works on its own copy and a calendar
// can be shared between threads.
std::unique_ptr<icu::Calendar> GregorianCalendar::working() const {
    return std::unique_ptr<icu::Calendar>(calendar_->clone());
}

int GregorianCalendar::firstWeekday() const {
    return calendar_->getFirstDayOfWeek();
}

void GregorianCalendar::setFirstWeekday(int weekday) {
    if (weekday >= 1 && weekday <= 7) {
        calendar_->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
    }
}

CalendarSettings GregorianCalendar::settings() const {
    return {timeZoneIdentifier_, localeIdentifier_, firstWeekday()};
}

DateComponents GregorianCalendar::components(Date date) const {
    if (!std::isfinite(date.secondsSinceReferenceDate)) {
        return {};
    }
    auto calendar = working();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icuDate(date), status);
    auto field = [&](UCalendarDateFields name) { return calendar->get(name, status); };
    DateComponents components;
    components.era = field(UCAL_ERA);
    components.year = field(UCAL_YEAR);
    components.month = field(UCAL_MONTH) + 1;
    components.day = field(UCAL_DATE);
    components.hour = field(UCAL_HOUR_OF_DAY);
    components.minute = field(UCAL_MINUTE);
    components.second = field(UCAL_SECOND);
    components.weekday = field(UCAL_DAY_OF_WEEK);
    if (U_FAILURE(status)) {
        return {};
    }
    return components;
}

std::optional<Date> GregorianCalendar::date(const DateComponents& components) const {
    // Far outside the calendar's range ICU's day arithmetic overflows and answers a wrong date.
    auto within = [](const std::optional<int>& value, int limit) {
        return !value || (*value >= -limit && *value <= limit);
    };
    constexpr int yearLimit = 1'000'000;
    constexpr int fieldLimit = 10'000'000;
    if (!within(components.year, yearLimit) || !within(components.era, fieldLimit) ||
        !within(components.month, fieldLimit) || !within(components.day, fieldLimit) ||
        !within(components.hour, fieldLimit) || !within(components.minute, fieldLimit) ||
        !within(components.second, fieldLimit)) {
        return std::nullopt;
    }
    auto calendar = working();
    calendar->clear();
    auto set = [&](UCalendarDateFields field, const std::optional<int>& value, int offset = 0) {
        if (value) {
            calendar->set(field, *value + offset);
        }
    };
    set(UCAL_ERA, components.era);
    set(UCAL_YEAR, components.year);
    set(UCAL_MONTH, components.month, -1);
    set(UCAL_DATE, components.day);
    set(UCAL_HOUR_OF_DAY, components.hour);
    set(UCAL_MINUTE, components.minute);
    set(UCAL_SECOND, components.second);
    return timeOf(*calendar);
}

std::optional<Date> GregorianCalendar::dateByAdding(CalendarUnit unit, int value, Date date) const {
    if (!std::isfinite(date.secondsSinceReferenceDate)) {
        return std::nullopt;
    }
    auto calendar = working();
    UErrorCode status = U_ZERO_ERROR;
    UDate start = std::floor(icuDate(date));
    calendar->setTime(start, status);
    calendar->add(fieldOf(unit), value, status);
    UDate end = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // ICU keeps whole milliseconds; carry the finer part of the date over unchanged.
    return date.addingSeconds((end - start) / 1000.0);
}

Date GregorianCalendar::startOfDay(Date date) const {
    return dateBySettingTime(0, 0, 0, date).value_or(date);
}

std::optional<Date> GregorianCalendar::dateBySettingTime(int hour, int minute, int second,
                                                         Date date) const {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    if (!std::isfinite(date.secondsSinceReferenceDate)) {
        return std::nullopt;
    }
    auto calendar = working();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icuDate(date), status);
    int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    int dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_DAY_OF_YEAR, dayOfYear);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    return timeOf(*calendar);
}

bool GregorianCalendar::isDateInSameDay(Date date, Date other) const {
    auto first = components(date);
    auto second = components(other);
    return first.era == second.era && first.year == second.year && first.month == second.month &&
           first.day == second.day;
}

int GregorianCalendar::weekday(Date date) const {
    return components(date).weekday.value_or(1);
}

std::vector<std::string> GregorianCalendar::veryShortStandaloneWeekdaySymbols() const {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icutext::locale(localeIdentifier_), status);
    int32_t count = 0;
    const icu::UnicodeString* names = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                                                          icu::DateFormatSymbols::NARROW);
    std::vector<std::string> result;
    for (int32_t index = UCAL_SUNDAY; index < count && index <= UCAL_SATURDAY; ++index) {
        result.push_back(icutext::utf8(names[index]));
    }
    return result;
}

} // namespace tarvello::platform

#pragma once

#include "platform/core/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace tarvello::platform {

// What tells two Gregorian calendars apart: the time zone, the locale and the first weekday.
struct CalendarSettings {
    std::string timeZoneIdentifier;
    std::string localeIdentifier;
    int firstWeekday = 1; // 1 = Sunday, 2 = Monday

    bool operator==(const CalendarSettings&) const = default;
};

struct DateComponents {
    std::optional<int> era{}; // 1 = AD
    std::optional<int> year{};
    std::optional<int> month{}; // 1 to 12
    std::optional<int> day{};
    std::optional<int> hour{};
    std::optional<int> minute{};
    std::optional<int> second{};
    std::optional<int> weekday{}; // 1 = Sunday to 7 = Saturday; read only
    // The calendar and time zone the fields are meant in. `GregorianCalendar` neither fills nor
    // reads them: whoever resolves the components chooses the calendar from them.
    std::optional<CalendarSettings> calendar{};
    std::optional<std::string> timeZone{};

    bool operator==(const DateComponents&) const = default;
};

enum class CalendarUnit { year, month, weekOfYear, day, hour, minute, second };

// The Gregorian calendar in one time zone, with the first weekday of one locale. Adding keeps
// the wall-clock time across daylight-saving changes and pins the day to the end of a shorter
// month (31 January plus one month is the last day of February).
class GregorianCalendar final {
public:
    // The current time zone and locale, as they are now.
    static GregorianCalendar current();
    GregorianCalendar(std::string timeZoneIdentifier, std::string localeIdentifier);
    explicit GregorianCalendar(const CalendarSettings& settings);
    GregorianCalendar(const GregorianCalendar& other);
    GregorianCalendar& operator=(const GregorianCalendar& other);
    ~GregorianCalendar();

    const std::string& timeZoneIdentifier() const { return timeZoneIdentifier_; }
    const std::string& localeIdentifier() const { return localeIdentifier_; }
    int firstWeekday() const; // 1 = Sunday, 2 = Monday
    void setFirstWeekday(int weekday);
    CalendarSettings settings() const;

    DateComponents components(Date date) const;
    // Fields left out take their smallest value (year 1970 when none); values out of range
    // carry over (day 32 is the first of the next month). None when no date results, and for
    // years beyond a million or other fields beyond ten million either way.
    std::optional<Date> date(const DateComponents& components) const;
    std::optional<Date> dateByAdding(CalendarUnit unit, int value, Date date) const;
    // The day's first instant; where midnight is skipped, the first time that exists.
    Date startOfDay(Date date) const;
    // That day at the given time: a time skipped by a clock change becomes the next that exists,
    // a time that occurs twice its first occurrence. None when the values are out of range.
    std::optional<Date> dateBySettingTime(int hour, int minute, int second, Date date) const;
    bool isDateInSameDay(Date date, Date other) const;
    int weekday(Date date) const;
    // Seven narrow stand-alone names, Sunday first ("S", "M", ... in English).
    std::vector<std::string> veryShortStandaloneWeekdaySymbols() const;

private:
    std::unique_ptr<icu::Calendar> working() const;

    std::string timeZoneIdentifier_;
    std::string localeIdentifier_;
    std::unique_ptr<icu::Calendar> calendar_;
};

} // namespace tarvello::platform

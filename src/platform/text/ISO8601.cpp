#include "platform/text/ISO8601.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tarvello::platform {

namespace {

// Years 0000 to 9999, the ones four digits can hold.
constexpr double firstWritable = -62167219200.0;
constexpr double lastWritable = 253402300799.0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (after H. Hinnant).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    auto yearOfEra = static_cast<unsigned>(year - era * 400);
    unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

std::optional<unsigned> digits(std::string_view text, std::size_t start, std::size_t count) {
    unsigned value = 0;
    for (std::size_t index = start; index < start + count; ++index) {
        char character = text[index];
        if (character < '0' || character > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(character - '0');
    }
    return value;
}

std::optional<std::int64_t> offsetSeconds(std::string_view zone) {
    if (zone == "Z") {
        return 0;
    }
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
        return std::nullopt;
    }
    auto hours = digits(zone, 1, 2);
    auto minutes = digits(zone, 4, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    std::int64_t seconds = *hours * 3600 + *minutes * 60;
    return zone[0] == '-' ? -seconds : seconds;
}

} // namespace

std::string iso8601String(Date date) {
    // Whole seconds before the reference offset: adding it first can round a time just before a
    // second up into the next one.
    double unixTime = std::floor(date.secondsSinceReferenceDate) + Date::unixTimeOfReferenceDate;
    if (!(unixTime >= firstWritable && unixTime <= lastWritable)) {
        return {};
    }
    auto unixSeconds = static_cast<std::int64_t>(unixTime);
    std::int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
    std::int64_t secondOfDay = unixSeconds - days * 86400;
    Civil civil = civilFromDays(days);
    auto hour = static_cast<unsigned>(secondOfDay / 3600);
    auto minute = static_cast<unsigned>(secondOfDay / 60 % 60);
    auto second = static_cast<unsigned>(secondOfDay % 60);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ",
                  static_cast<long long>(civil.year), civil.month, civil.day, hour, minute, second);
    return text;
}

std::optional<Date> dateFromISO8601(std::string_view text) {
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2);
    auto minute = digits(text, 14, 2);
    auto second = digits(text, 17, 2);
    auto offset = offsetSeconds(text.substr(19));
    if (!year || !month || !day || !hour || !minute || !second || !offset) {
        return std::nullopt;
    }
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    std::int64_t unixSeconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                               *minute * 60 + *second - *offset;
    // An offset can push the first or last day of four-digit years past what can be written back.
    auto unixTime = static_cast<double>(unixSeconds);
    if (unixTime < firstWritable || unixTime > lastWritable) {
        return std::nullopt;
    }
    return Date::fromUnixTime(unixTime);
}

} // namespace tarvello::platform

#pragma once

#include <compare>

namespace tarvello::platform {

// A point in wall-clock time: seconds since 1 January 2001 00:00:00 UTC.
struct Date {
    double secondsSinceReferenceDate = 0;

    static constexpr double unixTimeOfReferenceDate = 978307200.0;

    static constexpr Date fromUnixTime(double unixSeconds) {
        return Date{unixSeconds - unixTimeOfReferenceDate};
    }
    constexpr double unixTime() const {
        return secondsSinceReferenceDate + unixTimeOfReferenceDate;
    }
    constexpr Date addingSeconds(double seconds) const {
        return Date{secondsSinceReferenceDate + seconds};
    }
    constexpr double secondsSince(Date other) const {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }

    constexpr auto operator<=>(const Date&) const = default;
};

} // namespace tarvello::platform

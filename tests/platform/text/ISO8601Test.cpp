#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello::platform;

namespace {

TEST(ISO8601Test, WritesWholeSecondsInUTC) {
    const std::pair<double, const char*> cases[] = {
        {0, "2001-01-01T00:00:00Z"},
        {0.999, "2001-01-01T00:00:00Z"},
        {-0.5, "2000-12-31T23:59:59Z"},
        // A hair before a second: the offset to 1970 must not round it up into the next one.
        {-31622400.00000001, "1999-12-31T23:59:59Z"},
        {Date::fromUnixTime(1741944413).secondsSinceReferenceDate, "2025-03-14T09:26:53Z"},
        {Date::fromUnixTime(951782400).secondsSinceReferenceDate, "2000-02-29T00:00:00Z"},
        {Date::fromUnixTime(-1).secondsSinceReferenceDate, "1969-12-31T23:59:59Z"},
    };
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(iso8601String(Date{seconds}), text);
        EXPECT_EQ(dateFromISO8601(text), Date{std::floor(seconds)});
    }
    EXPECT_EQ(iso8601String(Date{std::numeric_limits<double>::quiet_NaN()}), "");
    EXPECT_EQ(iso8601String(Date::fromUnixTime(1e13)), "");
}

TEST(ISO8601Test, ReadsOffsets) {
    EXPECT_EQ(dateFromISO8601("2025-03-14T10:26:53+01:00"), Date::fromUnixTime(1741944413));
    EXPECT_EQ(dateFromISO8601("2025-03-14T04:56:53-04:30"), Date::fromUnixTime(1741944413));
    // The ends of the four-digit years still read, and write back the same instant.
    for (const char* text : {"0000-01-01T00:01:00+00:01", "9999-12-31T22:59:59-01:00"}) {
        auto date = dateFromISO8601(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(dateFromISO8601(iso8601String(*date)), date) << text;
    }
}

TEST(ISO8601Test, RefusesEveryOtherForm) {
    const char* refused[] = {
        "2025-03-14T09:26:53.5Z", // fractional seconds
        "2025-03-14T09:26:53.000Z",
        "763637213",           // a bare number
        "2025-03-14T09:26:53", // no zone
        "2025-03-14t09:26:53Z",
        "2025-03-14T09:26:53z",
        "2025-03-14 09:26:53Z",
        "2025-03-14",
        " 2025-03-14T09:26:53Z",
        "2025-03-14T09:26:53Z ",
        "2025-03-14T09:26:53+0100",
        "2025-03-14T09:26:53+24:00",
        "2023-02-29T00:00:00Z", // no such day
        "2025-13-01T00:00:00Z",
        "2025-00-10T00:00:00Z",
        "2025-03-14T24:00:00Z",
        "2025-03-14T23:60:00Z",
        "2016-12-31T23:59:60Z", // leap seconds are not kept
        "+025-03-14T09:26:53Z",
        "0000-01-01T00:00:00+00:01", // before year 0000 in UTC, so it could not be written back
        "9999-12-31T23:59:59-00:01", // after year 9999 in UTC
        "",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(dateFromISO8601(text)) << text;
    }
}

} // namespace

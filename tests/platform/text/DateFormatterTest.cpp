#include "platform/text/DateFormatter.h"

#include "platform/text/AutoupdatingDateFormatter.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvello::platform;

namespace {

class DateFormatterTest : public ::testing::Test {
protected:
    ScopedLocaleOverride locale_{"en_US"};
    ScopedTimeZoneOverride zone_{"Europe/Berlin"};
    Date moment_ = *dateFromISO8601("2024-03-05T14:07:09Z");
};

TEST_F(DateFormatterTest, FixedLocaleWithTheCurrentTimeZone) {
    DateFormatter stamp{"yyyy-MM-dd HH.mm.ss", "en_US_POSIX", std::nullopt};
    EXPECT_EQ(stamp.string(moment_), "2024-03-05 15.07.09");
    EXPECT_EQ(stamp.string(moment_.addingSeconds(0.999)), "2024-03-05 15.07.09");
    ScopedTimeZoneOverride tokyo("Asia/Tokyo");
    EXPECT_EQ(stamp.string(moment_), "2024-03-05 23.07.09");
    EXPECT_EQ((DateFormatter{"HH:mm", std::nullopt, "UTC"}.string(moment_)), "14:07");
}

TEST_F(DateFormatterTest, NamesFollowTheCurrentLocale) {
    DateFormatter named{"EEEE d MMMM", std::nullopt, std::nullopt};
    EXPECT_EQ(named.string(moment_), "Tuesday 5 March");
    ScopedLocaleOverride german("de_DE");
    EXPECT_EQ(named.string(moment_), "Dienstag 5 M\u00e4rz");
    EXPECT_EQ(DateFormatter::fromTemplate("MMM d").string(moment_), "5. M\u00e4rz");
    EXPECT_EQ(DateFormatter::shortTime().string(moment_), "15:07");
}

TEST_F(DateFormatterTest, TemplatesAndShortTimeInEnglish) {
    EXPECT_EQ(DateFormatter::fromTemplate("MMM d").string(moment_), "Mar 5");
    EXPECT_EQ(DateFormatter::fromTemplate("EEE").string(moment_), "Tue");
    EXPECT_EQ(DateFormatter::shortTime().string(moment_), "3:07\u202fPM");
}

TEST_F(DateFormatterTest, AutoupdatingFormattersFollowLocaleAndZoneChanges) {
    static const auto time = AutoupdatingDateFormatter::shortTime();
    static const auto day = AutoupdatingDateFormatter::fromTemplate("MMM d");
    EXPECT_EQ(time.string(moment_), "3:07\u202fPM");
    EXPECT_EQ(day.string(moment_), "Mar 5");
    {
        ScopedLocaleOverride german("de_DE");
        EXPECT_EQ(time.string(moment_), "15:07");
        EXPECT_EQ(day.string(moment_), "5. M\u00e4rz");
        ScopedTimeZoneOverride tokyo("Asia/Tokyo");
        EXPECT_EQ(time.string(moment_), "23:07");
    }
    EXPECT_EQ(time.string(moment_), "3:07\u202fPM");
    EXPECT_EQ(time.string(Date{std::nan("")}), "");
}

TEST_F(DateFormatterTest, ParsingNeedsTheWholeTextInRange) {
    DateFormatter stamp{"yyyy-MM-dd HH.mm.ss", "en_US_POSIX", std::nullopt};
    EXPECT_EQ(stamp.date("2024-03-05 15.07.09"), moment_);
    EXPECT_FALSE(stamp.date("2024-13-05 15.07.09"));
    EXPECT_FALSE(stamp.date("2024-03-05 15.07.09 and more"));
    EXPECT_FALSE(stamp.date("yesterday"));
    EXPECT_FALSE(stamp.date(""));
}

} // namespace

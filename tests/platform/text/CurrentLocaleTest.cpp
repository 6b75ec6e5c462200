#include "platform/text/CurrentLocale.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

TEST(CurrentLocaleTest, LocaleComesFromLcAllThenLang) {
    TestEnvironment env;
    EXPECT_EQ(currentLocaleIdentifier(), "en_US_POSIX");
    env.process().setEnvironment({{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(currentLocaleIdentifier(), "de_DE");
    env.process().setEnvironment({{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "tr_TR.UTF-8@x"}});
    EXPECT_EQ(currentLocaleIdentifier(), "tr_TR");
    env.process().setEnvironment({{"LANG", "sv_SE"}, {"LC_ALL", ""}});
    EXPECT_EQ(currentLocaleIdentifier(), "sv_SE");
    env.process().setEnvironment({{"LANG", "C.UTF-8"}});
    EXPECT_EQ(currentLocaleIdentifier(), "en_US_POSIX");
}

TEST(CurrentLocaleTest, TimeZoneComesFromTz) {
    TestEnvironment env;
    const std::pair<const char*, const char*> cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/New_York", "America/New_York"},
        {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
        {"UTC", "UTC"},
        {"Mars/Olympus_Mons", "UTC"},
        {"", "UTC"},
    };
    for (auto [tz, expected] : cases) {
        env.process().setEnvironment({{"TZ", tz}});
        EXPECT_EQ(currentTimeZoneIdentifier(), expected) << tz;
    }
}

TEST(CurrentLocaleTest, OverridesWinNestAndRestore) {
    TestEnvironment env;
    env.process().setEnvironment({{"LANG", "fr_FR.UTF-8"}, {"TZ", "Europe/Paris"}});
    {
        ScopedLocaleOverride english("en_US");
        ScopedTimeZoneOverride utc("UTC");
        EXPECT_EQ(currentLocaleIdentifier(), "en_US");
        EXPECT_EQ(currentTimeZoneIdentifier(), "UTC");
        {
            ScopedLocaleOverride turkish("tr_TR");
            ScopedTimeZoneOverride tokyo("Asia/Tokyo");
            EXPECT_EQ(currentLocaleIdentifier(), "tr_TR");
            EXPECT_EQ(currentTimeZoneIdentifier(), "Asia/Tokyo");
        }
        EXPECT_EQ(currentLocaleIdentifier(), "en_US");
        EXPECT_EQ(currentTimeZoneIdentifier(), "UTC");
    }
    EXPECT_EQ(currentLocaleIdentifier(), "fr_FR");
    EXPECT_EQ(currentTimeZoneIdentifier(), "Europe/Paris");
}

} // namespace

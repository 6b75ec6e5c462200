#include "clock/ClockDetailHandOffScripts.h"

#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(ClockDetailHandOffScriptsTest, TheDayScriptSetsTheDateAndSecondsSinceMidnight) {
    platform::GregorianCalendar utc{platform::CalendarSettings{"UTC", "en_US", 1}};
    auto script =
        makeClockDetailShowDateScript(*platform::dateFromISO8601("2026-04-21T09:41:00Z"), utc);
    ASSERT_TRUE(script);
    EXPECT_EQ(*script, "tell application \"Calendar\"\n"
                       "    activate\n"
                       "    set targetDate to (current date)\n"
                       "    set year of targetDate to 2026\n"
                       "    set month of targetDate to 4\n"
                       "    set day of targetDate to 21\n"
                       "    set time of targetDate to 34860\n"
                       "    view calendar at targetDate\n"
                       "    return true\n"
                       "end tell");
}

TEST(ClockDetailHandOffScriptsTest, IdentifiersStayInsideTheirStringLiteral) {
    struct Case {
        const char* identifier;
        const char* sent;
    };
    const Case cases[] = {
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\" & (do shell script \"x\") & \"", "\\\" & (do shell script \\\"x\\\") & \\\""},
        {"line\nfeed", "line\nfeed"},
        {"ünï-çødé", "ünï-çødé"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(escapeClockDetailScriptString(row.identifier), row.sent);
        auto reminder = makeClockDetailShowReminderScript(row.identifier);
        EXPECT_NE(reminder.find(std::string("    show reminder id \"") + row.sent + "\"\n"),
                  std::string::npos);
        auto event = makeClockDetailShowEventScript(row.identifier);
        EXPECT_NE(event.find(std::string("whose uid is \"") + row.sent + "\")\n"),
                  std::string::npos);
    }
}

TEST(ClockDetailHandOffScriptsTest, TheEventAndReminderScriptsLineByLine) {
    EXPECT_EQ(makeClockDetailShowEventScript("E1"),
              "tell application \"Calendar\"\n"
              "    activate\n"
              "    repeat with currentCalendar in every calendar\n"
              "        set matchingEvents to (every event of currentCalendar whose uid is \"E1\")\n"
              "        if (count of matchingEvents) > 0 then\n"
              "            show item 1 of matchingEvents\n"
              "            return true\n"
              "        end if\n"
              "    end repeat\n"
              "    return false\n"
              "end tell");
    EXPECT_EQ(makeClockDetailShowReminderScript("R1"), "tell application \"Reminders\"\n"
                                                       "    activate\n"
                                                       "    show reminder id \"R1\"\n"
                                                       "    return true\n"
                                                       "end tell");
}

} // namespace

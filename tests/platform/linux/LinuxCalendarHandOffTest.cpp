#include "platform/linux/LinuxCalendarHandOff.h"
#include "platform/linux/LinuxApplicationLaunch.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarvello::platform {
namespace {

// A fake calendar application: a desktop entry whose command writes the arguments it was given,
// one a line, to a file. GLib reads the data folders once per process; each suite runs in a
// process of its own.
class LinuxCalendarHandOffTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new testing::TemporaryFolder();
        const auto applications = root->makeFolder("data/applications");
        root->makeFolder("home/applications");
        ::setenv("XDG_DATA_DIRS", (*root / "data").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (*root / "home").c_str(), 1);
        std::ofstream(*root / "record.sh")
            << "#!/bin/sh\nfor argument in \"$@\"; do echo \"$argument\"; done > \"$0.part\" && "
               "mv \"$0.part\" \"$0.arguments\"\n";
        std::filesystem::permissions(*root / "record.sh", std::filesystem::perms::owner_all);
        std::ofstream(applications + "/org.gnome.Calendar.desktop")
            << "[Desktop Entry]\nType=Application\nName=Calendar\nExec=" << (*root / "record.sh")
            << " --window %U\n";
        std::ofstream(*root / "links.desktop")
            << "[Desktop Entry]\nType=Application\nName=Links\nExec=" << (*root / "record.sh")
            << " %u\n";
    }
    static void TearDownTestSuite() { delete root; }

    static std::string recordedArguments() {
        const auto file = *root / "record.sh.arguments";
        if (!testing::eventually([&] { return std::filesystem::exists(file); },
                                 "the fake calendar application's arguments")) {
            return "";
        }
        std::ifstream stream(file);
        std::string text(std::istreambuf_iterator<char>(stream), {});
        std::filesystem::remove(file);
        return text;
    }

    static inline testing::TemporaryFolder* root = nullptr;
};

TEST_F(LinuxCalendarHandOffTest, EachCalendarApplicationGetsTheDayInItsOwnForm) {
    CalendarDay day{2026, 3, 5};
    EXPECT_EQ(calendarDayHandOff("org.gnome.Calendar.desktop", day),
              (CalendarDayHandOff{{"--date", "2026-03-05"}, std::nullopt}));
    EXPECT_EQ(calendarDayHandOff("org.gnome.Evolution.desktop", day),
              (CalendarDayHandOff{{}, "calendar:///?startdate=20260305T000000"}));
    // One that takes no day only opens.
    EXPECT_EQ(calendarDayHandOff("org.kde.korganizer.desktop", day), CalendarDayHandOff{});
}

TEST_F(LinuxCalendarHandOffTest, TheDayReachesTheInstalledCalendarApplication) {
    EXPECT_EQ(showDayInCalendarApplication({2026, 12, 31}), std::nullopt);
    // Its own options stay; the field code for files is dropped.
    EXPECT_EQ(recordedArguments(), "--window\n--date\n2026-12-31\n");

    EXPECT_EQ(launchDesktopEntryWithURI(*root / "links.desktop", "calendar:///?startdate=1"),
              std::nullopt);
    EXPECT_EQ(recordedArguments(), "calendar:///?startdate=1\n");
    EXPECT_NE(launchDesktopEntryWithURI(*root / "missing.desktop", "x:"), std::nullopt);
}

} // namespace
} // namespace tarvello::platform

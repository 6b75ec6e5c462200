#include "platform/linux/LinuxStandInApplications.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

// GLib reads the data folders once per process; each suite runs in a process of its own.
class LinuxStandInApplicationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TemporaryFolder();
        const auto applications = root->makeFolder("data/applications");
        root->makeFolder("home/applications");
        ::setenv("XDG_DATA_DIRS", (*root / "data").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (*root / "home").c_str(), 1);
        for (const char* file : {"org.kde.kclock.desktop", "org.gnome.clocks.desktop",
                                 "mate-system-monitor.desktop", "org.gnome.Calendar.desktop"}) {
            std::ofstream(applications + "/" + file)
                << "[Desktop Entry]\nType=Application\nName=" << file << "\nExec=/usr/bin/true\n";
        }
        // A settings panel: launchable, though no menu lists it.
        std::ofstream(applications + "/gnome-accessibility-panel.desktop")
            << "[Desktop Entry]\nType=Application\nName=Accessibility\nExec=/usr/bin/true\n"
               "NoDisplay=true\n";
        std::ofstream(applications + "/org.gnome.Settings.desktop")
            << "[Desktop "
               "Entry]\nType=Application\nName=Settings\nExec=/usr/bin/true\nHidden=true\n";
    }
    static void TearDownTestSuite() { delete root; }

    static inline TemporaryFolder* root = nullptr;
};

TEST_F(LinuxStandInApplicationsTest, TheFirstInstalledOfTheUsualToolsStandsIn) {
    struct Case {
        const char* bundleIdentifier;
        std::optional<std::string> identifier;
    };
    for (const auto& [bundleIdentifier, identifier] : std::vector<Case>{
             {"com.apple.clock", "org.gnome.clocks.desktop"}, // before the other desktop's
             {"com.apple.ActivityMonitor", "mate-system-monitor.desktop"},
             {"com.apple.iCal", "org.gnome.Calendar.desktop"},
             {"com.apple.reminders", std::nullopt}, // none installed
             {"com.apple.preference.universalaccess", "gnome-accessibility-panel.desktop"},
             {"com.apple.systempreferences", std::nullopt}, // a hidden entry is no application
             {"org.gnome.clocks.desktop", std::nullopt},    // not a tool that needs one
             {"", std::nullopt},
         }) {
        auto entry = standInDesktopEntry(bundleIdentifier);
        EXPECT_EQ(entry ? std::optional(entry->identifier) : std::nullopt, identifier)
            << bundleIdentifier;
    }
    EXPECT_EQ(standInDesktopEntry("com.apple.clock")->desktopFilePath,
              *root / "data/applications/org.gnome.clocks.desktop");
    // The settings application is hidden: its accessibility panel is named instead.
    EXPECT_EQ(accessibilitySettingsName(), "Accessibility");
}

} // namespace

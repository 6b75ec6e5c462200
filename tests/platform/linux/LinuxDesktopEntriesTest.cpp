#include "platform/linux/LinuxDesktopEntries.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

void writeEntry(const std::string& folder, const std::string& file, const std::string& extra) {
    std::ofstream(folder + "/" + file)
        << "[Desktop Entry]\nType=Application\nExec=/usr/bin/true %U\n"
        << extra;
}

std::vector<std::string> identifiers(const std::vector<DesktopEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.identifier);
    }
    return result;
}

// GLib reads the data folders once per process; each suite runs in a process of its own.
class LinuxDesktopEntriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TemporaryFolder();
        applications = root->makeFolder("data/applications");
        root->makeFolder("home/applications");
        ::setenv("XDG_DATA_DIRS", (*root / "data").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (*root / "home").c_str(), 1);
        ::setenv("LANGUAGE", "de", 1);
        writeEntry(applications, "org.example.Editor.desktop",
                   "Name=Editor\nName[de]=Bearbeiter\nIcon=accessories-text-editor\n"
                   "MimeType=text/plain;inode/directory;\n");
        writeEntry(applications, "hidden.desktop", "Name=Hidden\nHidden=true\n");
        writeEntry(applications, "nodisplay.desktop", "Name=Helper\nNoDisplay=true\n");
    }
    static void TearDownTestSuite() { delete root; }

    static inline TemporaryFolder* root = nullptr;
    static inline std::string applications;
};

TEST_F(LinuxDesktopEntriesTest, ShownEntriesLeaveOutHiddenAndNoDisplayOnes) {
    auto entries = shownDesktopEntries();
    ASSERT_EQ(identifiers(entries), std::vector<std::string>{"org.example.Editor.desktop"});
    const auto& editor = entries.front();
    EXPECT_EQ(editor.name, "Bearbeiter");
    EXPECT_EQ(editor.desktopFilePath, applications + "/org.example.Editor.desktop");
    EXPECT_EQ(editor.executable, "/usr/bin/true");
    EXPECT_EQ(editor.icon, "accessories-text-editor");
    EXPECT_EQ(editor.mimeTypes, (std::vector<std::string>{"text/plain", "inode/directory"}));

    EXPECT_EQ(desktopEntryWithIdentifier("nodisplay.desktop")->name, "Helper");
    EXPECT_FALSE(desktopEntryWithIdentifier("hidden.desktop"));
    EXPECT_FALSE(desktopEntryWithIdentifier("missing.desktop"));
}

// A chosen entry may lie anywhere: outside the data folders its file name stands for its id.
TEST_F(LinuxDesktopEntriesTest, AnEntryIsReadFromAnyFile) {
    auto elsewhere = root->makeFolder("elsewhere");
    writeEntry(elsewhere, "term.desktop", "Name=Term\nIcon=/icons/term.png\n");
    auto entry = desktopEntryAtPath(elsewhere + "/term.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->identifier, "term.desktop");
    EXPECT_EQ(entry->name, "Term");
    EXPECT_EQ(entry->icon, "/icons/term.png");
    EXPECT_EQ(desktopEntryAtPath(applications + "/org.example.Editor.desktop")->name, "Bearbeiter");

    std::ofstream(elsewhere + "/link.desktop") << "[Desktop Entry]\nType=Link\nURL=https://x\n";
    EXPECT_FALSE(desktopEntryAtPath(elsewhere + "/link.desktop"));
    EXPECT_FALSE(desktopEntryAtPath(elsewhere + "/missing.desktop"));
}

TEST_F(LinuxDesktopEntriesTest, AnEntryAddedAfterTheChangeNoticeIsListed) {
    int changes = 0;
    DesktopEntryMonitor monitor([&] { ++changes; });
    writeEntry(applications, "org.example.Viewer.desktop", "Name=Viewer\n");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (changes == 0 && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(changes, 0) << "no change notice within 20 s";
    EXPECT_EQ(
        identifiers(shownDesktopEntries()),
        (std::vector<std::string>{"org.example.Editor.desktop", "org.example.Viewer.desktop"}));
}

} // namespace

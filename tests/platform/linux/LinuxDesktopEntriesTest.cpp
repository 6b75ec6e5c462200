#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/core/Log.h"
#include "support/TemporaryFolder.h"

#include <algorithm>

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

// One enormous entry must not cost the Launcher seconds and hundreds of megabytes: it is left
// out unread with one log line, and a long name is cut to what the catalog keeps.
TEST_F(LinuxDesktopEntriesTest, AnOversizedEntryIsLeftOutAndALongNameCut) {
    auto own = *root / "home/applications";
    writeEntry(own, "huge.desktop", "Name=" + std::string(2 * 1'048'576, 'h') + "\n");
    writeEntry(own, "long.desktop", "Name=" + std::string(1023, 'l') + "\u00e9tude\n");
    auto subfolder = root->makeFolder("data/applications/kde");
    writeEntry(subfolder, "org.example.Sub.desktop", "Name=Sub\n");
    std::vector<std::string> logged;
    auto previous =
        Log::setSink([&](Log::Stream, std::string_view line) { logged.emplace_back(line); });

    auto entries = installedDesktopEntries();
    auto names = identifiers(entries);
    EXPECT_EQ(std::count(names.begin(), names.end(), "huge.desktop"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "kde-org.example.Sub.desktop"), 1);
    auto longEntry = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.identifier == "long.desktop";
    });
    ASSERT_NE(longEntry, entries.end());
    EXPECT_EQ(longEntry->name, std::string(1023, 'l')) << "cut before the two-byte character";
    EXPECT_FALSE(desktopEntryWithIdentifier("huge.desktop"));
    EXPECT_FALSE(desktopEntryAtPath(own + "/huge.desktop"));
    EXPECT_EQ(desktopEntryWithIdentifier("kde-org.example.Sub.desktop")->name, "Sub");
    Log::setSink(previous);
    EXPECT_EQ(logged, std::vector<std::string>{"[DesktopEntries] left out " + own +
                                               "/huge.desktop: 2097213 bytes, at most 1048576 "
                                               "are read"});
    for (const auto* file : {"/huge.desktop", "/long.desktop"}) {
        std::filesystem::remove(own + file);
    }
    std::filesystem::remove_all(subfolder);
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

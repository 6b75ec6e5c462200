#include "app/DesktopEntryApplicationSource.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvello;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;

namespace {

void writeEntry(const std::string& path, const std::string& name, const std::string& extra = {}) {
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nExec=/usr/bin/true\nName=" << name
                        << "\n"
                        << extra;
}

// GLib reads the data folders once per process; each suite runs in a process of its own.
class DesktopEntryApplicationSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TemporaryFolder();
        applications = root->makeFolder("data/applications");
        ::setenv("XDG_DATA_DIRS", (*root / "data").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (*root / "home").c_str(), 1);
        writeEntry(applications + "/org.example.Editor.desktop", "Editor");
        writeEntry(applications + "/hidden.desktop", "Hidden", "Hidden=true\n");
        writeEntry(applications + "/helper.desktop", "Helper", "NoDisplay=true\n");
    }
    static void TearDownTestSuite() { delete root; }

    std::vector<std::string> request(LauncherApplicationIndex& index) {
        std::vector<std::string> names;
        index.refreshIfNeeded([&](const auto& items, bool isFinal) {
            if (isFinal) {
                for (const auto& item : items) {
                    names.push_back(item.name);
                }
            }
        });
        env.scheduler().runUntilIdle();
        env.scheduler().advance(1);
        return names;
    }

    static inline TemporaryFolder* root = nullptr;
    static inline std::string applications;
    TestEnvironment env;
};

TEST_F(DesktopEntryApplicationSourceTest, ShownEntriesAreInstalledApplicationsAndNewOnesFollow) {
    auto index =
        LauncherApplicationIndex::make(std::make_shared<DesktopEntryApplicationSource>(), {});
    bool changed = false;
    platform::DesktopEntryMonitor monitor([&] {
        changed = true;
        index->invalidate();
    });
    EXPECT_EQ(request(*index), std::vector<std::string>{"Editor"});
    const auto& editor = index->cachedApplications().front();
    EXPECT_EQ(*editor.target.installedApplicationURL(),
              applications + "/org.example.Editor.desktop");
    EXPECT_EQ(editor.bundleIdentifier, std::optional<std::string>("org.example.Editor.desktop"));
    EXPECT_TRUE(editor.addedAt);

    writeEntry(applications + "/org.example.Viewer.desktop", "Viewer");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!changed && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(changed) << "no change notice within 20 s";
    EXPECT_EQ(request(*index), (std::vector<std::string>{"Editor", "Viewer"}));
}

} // namespace

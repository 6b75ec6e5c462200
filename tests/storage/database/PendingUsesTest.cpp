#include "LearningTestSupport.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

const std::string pendingEditor = "/Applications/Editor.app";

// Uses recorded while the data folder cannot be written are kept, said once and written once it
// can be.
class PendingUsesTest : public LearningFixture {
protected:
    std::size_t linesContaining(std::string_view fragment) {
        auto lines = env.log().lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
                return line.find(fragment) != std::string::npos;
            }));
    }
    std::size_t pending() {
        return onQueue([&] { return database->pendingUseCount(); });
    }
};

// The ways a data folder refuses the store: immutable (as root, whom permissions do not stop),
// read-only by its permissions (any other user), or a file where the folder should be.
struct Blocking {
    const char* name;
    std::function<bool(const std::string& folder)> block;
    std::function<void(const std::string& folder)> unblock;
};

bool canCreateIn(const std::string& folder) {
    auto probe = folder + "/probe";
    bool created = static_cast<bool>(std::ofstream(probe));
    std::filesystem::remove(probe);
    return created;
}

std::vector<Blocking> blockings() {
    std::vector<Blocking> made;
    made.push_back({"a file in the folder's place",
                    [](const std::string& folder) {
                        std::ofstream(folder) << "not a folder";
                        return true;
                    },
                    [](const std::string& folder) { std::filesystem::remove(folder); }});
    made.push_back({"a read-only folder",
                    [](const std::string& folder) {
                        std::filesystem::create_directories(folder);
                        auto command = "chattr +i '" + folder + "' 2>/dev/null";
                        if (::geteuid() != 0 || std::system(command.c_str()) != 0) {
                            std::filesystem::permissions(folder,
                                                         std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
                        }
                        return !canCreateIn(folder);
                    },
                    [](const std::string& folder) {
                        std::system(("chattr -i '" + folder + "' 2>/dev/null").c_str());
                        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
                    }});
    return made;
}

TEST_F(PendingUsesTest, UsesWaitInMemoryWhileTheFolderCannotBeWrittenAndAreSavedAfter) {
    for (const auto& blocking : blockings()) {
        SCOPED_TRACE(blocking.name);
        TemporaryFolder root;
        folder = root / "co.morvane.Tarvello";
        databasePath = folder + "/Tarvello.sqlite3";
        database = makeDatabase();
        env.log().clear();
        if (!blocking.block(folder)) {
            blocking.unblock(folder);
            // The last case: those before it have run.
            GTEST_SKIP() << blocking.name << " cannot be made here: this user writes in it all "
                         << "the same (root, on a file system without the immutable flag)";
        }
        database->recordApplicationUsage(pendingEditor, at(100));
        database->recordApplicationUsage(pendingEditor, at(200));
        database->recordMenuCommandUsage(pendingEditor, "File > Save");
        env.scheduler().advance(3 * TarvelloSettingsDatabase::pendingUseRetryInterval);
        EXPECT_EQ(pending(), 3u);
        auto problem = database->writeProblem();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->file, databasePath);
        EXPECT_FALSE(problem->reason.empty());
        EXPECT_EQ(linesContaining("[SettingsDatabase]"), 1u)
            << "one line for the cause, not one per write or retry";

        blocking.unblock(folder);
        env.scheduler().advance(TarvelloSettingsDatabase::pendingUseRetryInterval);
        EXPECT_EQ(pending(), 0u);
        EXPECT_EQ(database->writeProblem(), std::nullopt);
        EXPECT_EQ(usage(pendingEditor), (Usage{2, at(200)}));
        EXPECT_EQ(menuCounts({{pendingEditor, "File > Save"}}),
                  (TarvelloSettingsDatabase::MenuCommandUsageCounts{
                      {{pendingEditor, "File > Save"}, 1}}));
        EXPECT_EQ(
            linesContaining(databasePath + " can be written again: 3 uses kept meanwhile saved"),
            1u);
        database.reset();
    }
}

TEST_F(PendingUsesTest, MemoryHoldsTheLatestUsesOnly) {
    std::ofstream(folder) << "not a folder";
    for (std::size_t use = 0; use < TarvelloSettingsDatabase::maximumPendingUses + 5; ++use) {
        database->recordApplicationUsage("/Applications/App" + std::to_string(use) + ".app",
                                         at(100));
    }
    EXPECT_EQ(pending(), TarvelloSettingsDatabase::maximumPendingUses);
    EXPECT_EQ(linesContaining("keeping only the last"), 1u);
    std::filesystem::remove(folder);
    database->recordApplicationUsage(pendingEditor, at(300));
    EXPECT_EQ(pending(), 0u);
    EXPECT_FALSE(usage("/Applications/App0.app")) << "the oldest gave way";
    EXPECT_FALSE(usage("/Applications/App5.app")) << "room was made for the latest";
    EXPECT_TRUE(usage("/Applications/App6.app"));
    EXPECT_TRUE(usage(pendingEditor));
}

} // namespace

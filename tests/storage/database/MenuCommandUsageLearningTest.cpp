#include "LearningTestSupport.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

using Key = LauncherMenuCommandUsageKey;

const std::string editor = "/Applications/Editor.app";
const std::string mail = "/Applications/Mail.app";

class MenuCommandUsageLearningTest : public LearningFixture {};

TEST_F(MenuCommandUsageLearningTest, KeysNeedBothTexts) {
    EXPECT_EQ(makeLauncherMenuCommandUsageKey(editor, "File > Save"), (Key{editor, "File > Save"}));
    EXPECT_EQ(makeLauncherMenuCommandUsageKey("", "File > Save"), std::nullopt);
    EXPECT_EQ(makeLauncherMenuCommandUsageKey(editor, ""), std::nullopt);
}

TEST_F(MenuCommandUsageLearningTest, RecordingCountsPerApplicationAndCommandUpToTheCeiling) {
    database->recordMenuCommandUsage(editor, "File > Save");
    database->recordMenuCommandUsage(editor, "File > Save");
    database->recordMenuCommandUsage(mail, "File > Save");
    database->recordMenuCommandUsage(editor, editor); // the same text under both contexts
    auto counts = menuCounts({{editor, "File > Save"},
                              {mail, "File > Save"},
                              {editor, editor},
                              {editor, "Edit > Copy"}});
    EXPECT_EQ(counts,
              (TarvelloSettingsDatabase::MenuCommandUsageCounts{{{editor, "File > Save"}, 2},
                                                                {{mail, "File > Save"}, 1},
                                                                {{editor, editor}, 1}}));

    ASSERT_TRUE(onQueue([&] {
        return database->connection().execute(
            "UPDATE launcher_menu_command_usage SET usage_count = 99999");
    }));
    database->recordMenuCommandUsage(editor, "File > Save");
    database->recordMenuCommandUsage(editor, "File > Save");
    EXPECT_EQ((menuCounts({{editor, "File > Save"}})[{editor, "File > Save"}]), 100000);

    ASSERT_TRUE(onQueue([&] {
        return database->connection().execute(
            "UPDATE launcher_menu_command_usage SET usage_count = -4");
    }));
    EXPECT_EQ((menuCounts({{mail, "File > Save"}})[{mail, "File > Save"}]), 0);
    EXPECT_TRUE(menuCounts({}).empty());
}

TEST_F(MenuCommandUsageLearningTest, PruningOneApplicationKeepsItsHarvestedCommands) {
    for (const auto* command : {"File > Save", "File > Print", "Edit > Copy"}) {
        database->recordMenuCommandUsage(editor, command);
        database->recordMenuCommandUsage(mail, command);
    }
    database->pruneMenuCommandUsage(editor, {{mail, "File > Save"}}); // only others' keys
    EXPECT_EQ(menuPairs().size(), 6u);
    database->pruneMenuCommandUsage("", {{"", "File > Save"}});
    EXPECT_EQ(menuPairs().size(), 6u);

    database->pruneMenuCommandUsage(editor, {{editor, "File > Save"}, {mail, "Edit > Copy"}});
    EXPECT_EQ(menuPairs(), (std::set<std::string>{editor + "|File > Save", mail + "|File > Save",
                                                  mail + "|File > Print", mail + "|Edit > Copy"}));
}

TEST_F(MenuCommandUsageLearningTest, PruningMissingApplicationsWithNothingToKeepDeletesNothing) {
    database->recordMenuCommandUsage(editor, "File > Save");
    for (const auto& kept : {std::set<std::string>{}, std::set<std::string>{""}}) {
        EXPECT_TRUE(
            onQueue([&] { return database->pruneMenuCommandUsageForMissingApplications(kept); }));
        EXPECT_EQ(menuPairs().size(), 1u);
    }
    EXPECT_TRUE(
        onQueue([&] { return database->pruneMenuCommandUsageForMissingApplications({mail}); }));
    EXPECT_TRUE(menuPairs().empty());
}

TEST_F(MenuCommandUsageLearningTest, RemovingAPairWorksWithoutARowAndRollsBackOnFailure) {
    database->recordMenuCommandUsage(editor, "File > Save");
    database->recordMenuCommandUsage(editor, "File > Print");
    onQueue([&] { database->removeMenuCommandUsage(editor, "Edit > Copy"); });
    EXPECT_EQ(menuPairs().size(), 2u);
    onQueue([&] { database->removeMenuCommandUsage(editor, "File > Print"); });
    EXPECT_EQ(menuPairs(), (std::set<std::string>{editor + "|File > Save"}));

    // The second deletion fails: the first key's row comes back.
    database->recordMenuCommandUsage(editor, "File > Print");
    ASSERT_TRUE(prepare());
    ASSERT_TRUE(onQueue([&] {
        return database->connection().execute(
            "CREATE TRIGGER refuse_print BEFORE DELETE ON "
            "launcher_menu_command_usage WHEN (SELECT COUNT(*) FROM "
            "launcher_menu_command_usage) < 2 BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    }));
    EXPECT_FALSE(onQueue([&] {
        return database->menuCommandUsage().deleteRows(
            {{editor, "File > Save"}, {editor, "File > Print"}},
            "remove launcher menu command usage");
    }));
    EXPECT_TRUE(logged("failed to remove launcher menu command usage: refused"));
    EXPECT_EQ(menuPairs().size(), 2u);
}

TEST_F(MenuCommandUsageLearningTest, RemovingWithoutAKeyLogsAndKeepsTheRow) {
    database->recordMenuCommandUsage(editor, "File > Save");
    startNewProcess();
    keychain->setLatency(1.0);
    database = makeDatabase();
    onQueue([&] { database->removeMenuCommandUsage(editor, "File > Save"); });
    EXPECT_TRUE(logged("failed to resolve remove launcher menu command usage deletion key"));
    EXPECT_EQ(count("launcher_menu_command_usage"), "1");
}

} // namespace

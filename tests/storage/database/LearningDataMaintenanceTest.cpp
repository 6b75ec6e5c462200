#include "LearningTestSupport.h"

#include "platform/security/Bytes.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

using AppRecord = TarvelloLauncherApplicationUsageRecord;
using MenuRecord = TarvelloLauncherMenuCommandUsageRecord;
using State = ProtectedLauncherLearningDataState;

const std::string editor = "/Applications/Editor.app";
const std::string mail = "/Applications/Mail.app";
const char* stampKey = "launcher_usage_last_decayed_at";

class LearningDataMaintenanceTest : public LearningFixture {
protected:
    void decayAt(double seconds) {
        database->decayUsageCountsIfDue(at(seconds));
        env.scheduler().runUntilIdle();
    }
    std::optional<double> stamp() {
        return onQueue([&] { return database->metadata().number(stampKey); });
    }
    void setStamp(double value) {
        ASSERT_TRUE(onQueue([&] { return database->metadata().setNumber(stampKey, value); }));
    }
    std::vector<std::string> counts(const std::string& table) {
        return RawDatabase(databasePath)
            .column("SELECT usage_count FROM " + table + " ORDER BY rowid");
    }
    bool import(const std::vector<AppRecord>& applications,
                const std::vector<MenuRecord>& commands = {}) {
        return onQueue([&] { return database->importLearningData(applications, commands); });
    }
    std::optional<TarvelloLauncherLearningData> exported() {
        return onQueue([&] { return database->exportLearningData(); });
    }
};

TEST_F(LearningDataMaintenanceTest, DecayShrinksCountsByAQuarterOnceEveryThirtyDays) {
    for (auto value : {"0", "1", "2", "3", "4", "100000", "250000"}) {
        insertUsageRow(std::string("/App") + value + ".app", value, "7");
    }
    database->recordMenuCommandUsage(editor, "File > Save");
    database->recordMenuCommandUsage(editor, "File > Save");
    database->decayUsageCountsIfDue(at(1000000));
    EXPECT_EQ(env.scheduler().pendingTaskCount(database->queue()), 1u); // queued, not run
    env.scheduler().runUntilIdle();
    EXPECT_EQ(counts("launcher_application_usage"),
              (std::vector<std::string>{"0", "1", "1", "2", "3", "75000", "100000"}));
    EXPECT_EQ(counts("launcher_menu_command_usage"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(stamp(), 1000000);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM launcher_application_usage WHERE last_used_at = 7"),
              "7");

    decayAt(1000000 + 30 * day - 3600); // 29 days 23 hours: not due
    EXPECT_EQ(counts("launcher_application_usage")[5], "75000");
    EXPECT_EQ(stamp(), 1000000);

    decayAt(1000000 + 30 * day);
    EXPECT_EQ(counts("launcher_application_usage")[5], "56250");
    EXPECT_EQ(stamp(), 1000000 + 30 * day);
}

TEST_F(LearningDataMaintenanceTest, AStampInTheFutureCountsAsDue) {
    insertUsageRow(editor, "8", "1");
    setStamp(5000000); // written before the clock went back
    decayAt(1000000);
    EXPECT_EQ(counts("launcher_application_usage"), (std::vector<std::string>{"6"}));
    EXPECT_EQ(stamp(), 1000000);
}

TEST_F(LearningDataMaintenanceTest, DecayDoesNothingWhileWritesAreRefusedOrWhenItFails) {
    insertUsageRow(editor, "8", "1");
    setStamp(1);
    startNewProcess();
    keychain->setLatency(1.0);
    database = makeDatabase();
    decayAt(1000000);
    EXPECT_EQ(counts("launcher_application_usage"), (std::vector<std::string>{"8"}));
    EXPECT_EQ(stamp(), 1);

    keychain->setLatency(0);
    database->setStatementTextHook([](std::string_view sql) {
        return sql.starts_with("UPDATE launcher_menu_command_usage\nSET usage_count = 100000")
                   ? std::string("UPDATE nowhere SET x = 1")
                   : std::string(sql);
    });
    decayAt(1000000);
    database->setStatementTextHook({});
    EXPECT_EQ(counts("launcher_application_usage"), (std::vector<std::string>{"8"}));
    EXPECT_EQ(stamp(), 1);
}

TEST_F(LearningDataMaintenanceTest, ResetClearsEverythingInEveryKeyState) {
    struct Case {
        const char* name;
        std::function<void()> breakKey;
    };
    const std::vector<Case> cases = {
        {"ready", [] {}},
        {"missing", [&] { keychain->removeItem(localDataKeyServiceName(), localDataKeyAccount); }},
        {"invalid",
         [&] { keychain->setItem(localDataKeyServiceName(), localDataKeyAccount, Bytes(5, 1)); }},
        {"unavailable", [&] { keychain->setLatency(1.0); }},
    };
    for (const auto& [name, breakKey] : cases) {
        SCOPED_TRACE(name);
        keychain->setLatency(0);
        database->resetLearningData();
        database->recordApplicationUsage(editor, at(1));
        database->recordMenuCommandUsage(editor, "File > Save");
        setStamp(3);
        ASSERT_TRUE(onQueue([&] {
            return database->connection().execute("CREATE TABLE launcher_application_order (x)");
        }));
        breakKey();
        startNewProcess();
        database = makeDatabase();
        database->resetLearningData();
        EXPECT_EQ(count("launcher_application_usage") + count("launcher_menu_command_usage"), "00");
        EXPECT_EQ(stamp(), std::nullopt);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                         "'launcher_application_order'"),
                  "0");
        EXPECT_EQ(database->protectedLauncherLearningDataState(), State::ready());
    }
    // After the reset of an invalid key, writing learns again under a new key.
    keychain->setLatency(0);
    keychain->setItem(localDataKeyServiceName(), localDataKeyAccount, Bytes(5, 1));
    startNewProcess();
    database = makeDatabase();
    database->resetLearningData();
    database->recordApplicationUsage(editor, at(1));
    EXPECT_EQ(usage(editor), (Usage{1, at(1)}));
}

TEST_F(LearningDataMaintenanceTest, ResetThatFailsKeepsTheRows) {
    database->recordApplicationUsage(editor, at(1));
    database->setStatementTextHook([](std::string_view sql) {
        return sql == "DELETE FROM launcher_menu_command_usage" ? std::string("DELETE FROM gone")
                                                                : std::string(sql);
    });
    database->resetLearningData();
    database->setStatementTextHook({});
    EXPECT_EQ(usage(editor), (Usage{1, at(1)}));
}

TEST_F(LearningDataMaintenanceTest, ExportGivesPlainRecordsInNameOrderAndSkipsUnreadableRows) {
    auto empty = exported();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->applicationUsage.empty() && empty->menuCommandUsage.empty());

    database->recordApplicationUsage("/Apps/Tool 10.app", at(5));
    database->recordApplicationUsage("/Apps/Tool 2.app", at(6));
    database->recordApplicationActivation("/Apps/tool 3.app", at(7));
    database->recordMenuCommandUsage(editor, "File > Save");
    insertRow("INSERT INTO launcher_menu_command_usage VALUES ('a', 'b', 'not sealed', 'x', 3)",
              {});
    auto data = exported();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->applicationUsage, (std::vector<AppRecord>{{"/Apps/Tool 2.app", 1, at(6)},
                                                              {"/Apps/tool 3.app", 0, at(7)},
                                                              {"/Apps/Tool 10.app", 1, at(5)}}));
    EXPECT_EQ(data->menuCommandUsage, (std::vector<MenuRecord>{{editor, "File > Save", 1}}));
}

TEST_F(LearningDataMaintenanceTest, AnExportThatCannotReadTheStoreFails) {
    database->recordApplicationUsage(editor, at(5));
    startNewProcess();
    keychain->setLatency(1.0);
    database = makeDatabase();
    EXPECT_EQ(exported(), std::nullopt);

    keychain->setLatency(0);
    database->setStatementTextHook([](std::string_view sql) {
        return sql.starts_with("SELECT application_key_ciphertext, command_key_ciphertext, "
                               "usage_count")
                   ? std::string("SELECT nothing FROM nowhere")
                   : std::string(sql);
    });
    EXPECT_EQ(exported(), std::nullopt);
    database->setStatementTextHook({});
    EXPECT_TRUE(exported());
}

TEST_F(LearningDataMaintenanceTest, ImportReplacesEveryRowAndKeepsTheLargerOfRepeatedRows) {
    database->recordApplicationUsage("/Old.app", at(1));
    database->recordMenuCommandUsage("/Old.app", "File > Quit");
    setStamp(42);
    ASSERT_TRUE(import(
        {
            {editor, 70000, at(100)},
            {editor, 50000, at(300)},
            {"", 5, at(1)},
            {mail, -4, at(0)},
            {"/Dated.app", 2, at(-10)},
        },
        {{editor, "File > Save", 3},
         {editor, "File > Save", 4},
         {"", "x", 1},
         {mail, "", 1},
         {mail, "Edit > Copy", 200000}}));
    auto records = load();
    EXPECT_EQ(records.size(), 3u);
    EXPECT_EQ(records[editor], (Usage{70000, at(300)})) << "a repeated row is not more use";
    EXPECT_EQ(records[mail], (Usage{0, std::nullopt}));
    EXPECT_EQ(records["/Dated.app"], (Usage{2, std::nullopt}));
    EXPECT_EQ(
        menuCounts({{editor, "File > Save"}, {mail, "Edit > Copy"}, {"/Old.app", "File > Quit"}}),
        (TarvelloSettingsDatabase::MenuCommandUsageCounts{{{editor, "File > Save"}, 4},
                                                          {{mail, "Edit > Copy"}, 100000}}));
    EXPECT_EQ(stamp(), 42); // the decay stamp is not the import's

    ASSERT_TRUE(import({}, {}));
    EXPECT_TRUE(load().empty());
    EXPECT_TRUE(menuPairs().empty());
}

TEST_F(LearningDataMaintenanceTest, ImportIsAllOrNothing) {
    database->recordApplicationUsage(editor, at(1));
    database->setStatementTextHook([](std::string_view sql) {
        return sql.starts_with("INSERT INTO launcher_menu_command_usage")
                   ? std::string("INSERT INTO nowhere VALUES (?, ?, ?, ?, ?)")
                   : std::string(sql);
    });
    EXPECT_FALSE(import({{mail, 3, at(2)}}, {{mail, "File > Save", 1}}));
    database->setStatementTextHook({});
    EXPECT_EQ(load().size(), 1u);
    EXPECT_EQ(usage(editor), (Usage{1, at(1)}));

    // Writes refused: nothing is replaced.
    startNewProcess();
    keychain->setLatency(1.0);
    database = makeDatabase();
    EXPECT_FALSE(import({{mail, 3, at(2)}}));
    keychain->setLatency(0);
    EXPECT_EQ(usage(editor), (Usage{1, at(1)}));
}

TEST_F(LearningDataMaintenanceTest, ImportCreatesAMissingKeyAndMakesTheStoreReady) {
    ASSERT_TRUE(import({{editor, 3, at(2)}}));
    EXPECT_TRUE(keychain->item(localDataKeyServiceName(), localDataKeyAccount));
    EXPECT_EQ(usage(editor), (Usage{3, at(2)}));
    EXPECT_EQ(database->protectedLauncherLearningDataState(), State::ready());
}

} // namespace

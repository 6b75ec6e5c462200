#include "LearningTestSupport.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

const std::string editor = "/Applications/Editor.app";
const std::string mail = "/Applications/Mail.app";

class ApplicationUsageLearningTest : public LearningFixture {};

TEST_F(ApplicationUsageLearningTest, LaunchesCountUpToTheCeilingAndSetTheTime) {
    database->recordApplicationUsage(editor, at(1000));
    database->recordApplicationUsage(editor, at(500)); // an earlier time still replaces
    EXPECT_EQ(usage(editor), (Usage{2, at(500)}));

    insertUsageRow(mail, "99999", "1");
    database->recordApplicationUsage(mail, at(10));
    database->recordApplicationUsage(mail, at(20));
    EXPECT_EQ(usage(mail), (Usage{100000, at(20)}));
    // The stored key is never plain text.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM launcher_application_usage WHERE "
                     "selection_key_ciphertext LIKE '%Editor%' OR selection_key_token LIKE "
                     "'%Editor%'"),
              "0");
}

TEST_F(ApplicationUsageLearningTest, ActivationsKeepTheCountAndTheLaterTime) {
    const double ten = 36000, nine = 32400;
    database->recordApplicationActivation(editor, at(nine));
    EXPECT_EQ(usage(editor), (Usage{0, at(nine)})); // a first activation makes a row of 0

    database->recordApplicationUsage(editor, at(ten));
    database->recordApplicationActivation(editor, at(nine));
    EXPECT_EQ(usage(editor), (Usage{1, at(ten)}));

    database->recordApplicationActivation(mail, at(ten));
    database->recordApplicationUsage(mail, at(nine));
    EXPECT_EQ(usage(mail), (Usage{1, at(nine)}));

    insertUsageRow("/Applications/Null.app", "4", "NULL");
    database->recordApplicationActivation("/Applications/Null.app", at(5));
    EXPECT_EQ(usage("/Applications/Null.app"), (Usage{4, at(5)}));
}

TEST_F(ApplicationUsageLearningTest, AnEmptyKeyOrARefusedWriteRecordsNothing) {
    database->recordApplicationUsage("", at(1));
    database->recordApplicationActivation("", at(1));
    EXPECT_TRUE(load().empty());

    insertUsageRow(editor, "3", "100");
    keychain->setLatency(1.0); // the keychain does not answer in time
    startNewProcess();
    database = makeDatabase();
    database->recordApplicationUsage(mail, at(200));
    database->recordApplicationActivation(editor, at(200));
    EXPECT_EQ(count("launcher_application_usage"), "1");
    EXPECT_EQ(scalar("SELECT usage_count || ' ' || last_used_at FROM launcher_application_usage"),
              "3 100.0");
}

TEST_F(ApplicationUsageLearningTest, LoadsReadDatesCountsAndTheWantedKeys) {
    insertUsageRow("/A.app", "-3", "NULL");
    insertUsageRow("/B.app", "2", "0");
    insertUsageRow("/C.app", "5", "-10");
    insertUsageRow("/D.app", "7", "12.5");
    auto all = load();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all["/A.app"], (Usage{0, std::nullopt}));
    EXPECT_EQ(all["/B.app"], (Usage{2, std::nullopt}));
    EXPECT_EQ(all["/C.app"], (Usage{5, std::nullopt}));
    EXPECT_EQ(all["/D.app"], (Usage{7, at(12.5)}));

    EXPECT_TRUE(load(std::set<std::string>{}).empty());
    auto some = load(std::set<std::string>{"/D.app", "/Missing.app"});
    EXPECT_EQ(some.size(), 1u);
    EXPECT_TRUE(some.contains("/D.app"));
}

TEST_F(ApplicationUsageLearningTest, ARowSealedUnderAnotherKeyIsNeitherLoadedNorPruned) {
    insertUsageRow(mail, "2", "1");
    insertRow("INSERT INTO launcher_application_usage VALUES (?, ?, 1, NULL)",
              {std::string(64, 'a'), "bm90IGEgc2VhbGVkIHZhbHVlIGF0IGFsbCBoZXJl"});
    database = makeDatabase();                       // the next launch audits the rows
    database->recordApplicationUsage(editor, at(1)); // refused: a row does not open
    EXPECT_EQ(load().size(), 1u);
    EXPECT_FALSE(prune({editor}, true));
    EXPECT_EQ(count("launcher_application_usage"), "2");
}

TEST_F(ApplicationUsageLearningTest, PruningKeepsCurrentAndRecentApplications) {
    double cutoff = now().secondsSinceReferenceDate - 2592000;
    struct Case {
        const char* key;
        std::string lastUsedAt;
        bool keptByAgedPrune;
    };
    const std::vector<Case> cases = {
        {"/Gone/Exactly30Days.app", std::to_string(cutoff), false},
        {"/Gone/OneSecondShort.app", std::to_string(cutoff + 1), true},
        {"/Gone/NoDate.app", "NULL", false},
        {"/Gone/ZeroDate.app", "0", false},
        {"/Current/Ancient.app", "1", true},
    };
    for (bool immediately : {false, true}) {
        SCOPED_TRACE(immediately ? "immediately" : "aged");
        ASSERT_TRUE(prepare());
        ASSERT_TRUE(onQueue([&] {
            return database->connection().execute("DELETE FROM launcher_application_usage");
        }));
        for (const auto& item : cases) {
            insertUsageRow(item.key, "3", item.lastUsedAt);
        }
        EXPECT_TRUE(prune({"/Current/Ancient.app"}, immediately));
        auto records = load();
        for (const auto& item : cases) {
            bool current = std::string(item.key).starts_with("/Current");
            EXPECT_EQ(records.contains(item.key), current || (!immediately && item.keptByAgedPrune))
                << item.key;
        }
    }
}

TEST_F(ApplicationUsageLearningTest, PruningTakesTheMenuCommandsOfDeletedApplicationsOnly) {
    insertUsageRow("/Gone/Old.app", "1", "1");
    insertUsageRow("/Gone/Recent.app", "1", std::to_string(now().secondsSinceReferenceDate));
    insertMenuCommandUsage("/Gone/Old.app", "File > Save");
    insertMenuCommandUsage("/Gone/Recent.app", "File > Save");
    insertMenuCommandUsage("/Current.app", "Edit > Copy");
    insertMenuCommandUsage("/NeverUsed.app", "Edit > Copy"); // no usage row at all

    EXPECT_TRUE(prune({"/Current.app"}, false));
    EXPECT_EQ(menuPairs(),
              (std::set<std::string>{"/Current.app|Edit > Copy", "/Gone/Recent.app|File > Save"}));

    EXPECT_TRUE(prune({"/Current.app"}, true));
    EXPECT_EQ(menuPairs(), (std::set<std::string>{"/Current.app|Edit > Copy"}));
    EXPECT_EQ(load().size(), 0u);
}

TEST_F(ApplicationUsageLearningTest, AFailingDeletionRollsThePruneBack) {
    insertUsageRow("/Gone/One.app", "1", "NULL");
    insertUsageRow("/Gone/Two.app", "1", "NULL");
    insertMenuCommandUsage("/Gone/One.app", "File > Save");
    // The second deletion fails: the first row comes back with the rollback.
    ASSERT_TRUE(onQueue([&] {
        return database->connection().execute(
            "CREATE TRIGGER refuse_second BEFORE DELETE ON "
            "launcher_application_usage WHEN (SELECT COUNT(*) FROM "
            "launcher_application_usage) < 2 BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    }));
    EXPECT_FALSE(prune({"/Current.app"}, true));
    EXPECT_TRUE(logged("failed to prune launcher application usage: refused"));
    EXPECT_EQ(load().size(), 2u);
    EXPECT_EQ(menuPairs().size(), 1u); // the menu step never ran
}

} // namespace

#include "SettingsDatabaseFixture.h"

#include "platform/fs/StandardFolders.h"

#include <gmock/gmock.h>

#include <thread>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Classification = ApplicationSupportChildClassification;

namespace {

class FolderlessFileManager final : public FileManager {
public:
    explicit FolderlessFileManager(std::optional<std::string> support, std::string temporary)
        : support_(std::move(support)), temporary_(std::move(temporary)) {}
    std::optional<std::string> applicationSupportDirectory() const override { return support_; }
    std::string temporaryDirectory() const override { return temporary_; }

private:
    std::optional<std::string> support_;
    std::string temporary_;
};

class SettingsDatabaseStoreTest : public SettingsDatabaseFixture {
protected:
    void SetUp() override { ASSERT_TRUE(prepare()); }
};

TEST(SettingsDatabaseLocationTest, TheFileLivesInTheProgramsFolderOrElseInTheTemporaryFolder) {
    FolderlessFileManager withSupport("/home/ada/.local/share", "/tmp");
    EXPECT_EQ(TarvelloSettingsDatabase::defaultDatabaseURL(withSupport).path(),
              "/home/ada/.local/share/co.morvane.Tarvello/Tarvello.sqlite3");
    FolderlessFileManager withoutSupport(std::nullopt, "/var/tmp");
    EXPECT_EQ(TarvelloSettingsDatabase::defaultDatabaseURL(withoutSupport).path(),
              "/var/tmp/co.morvane.Tarvello/Tarvello.sqlite3");

    TarvelloSettingsDatabase database(std::nullopt,
                                      std::make_shared<FolderlessFileManager>(withoutSupport));
    EXPECT_EQ(database.databaseURL().path(), "/var/tmp/co.morvane.Tarvello/Tarvello.sqlite3");
    EXPECT_EQ(database.queue().label(), "co.morvane.Tarvello.settings-database");
    auto paths = [](const std::vector<URL>& urls) {
        std::vector<std::string> result;
        for (const auto& url : urls) {
            EXPECT_FALSE(url.hasDirectoryPath());
            result.push_back(url.path());
        }
        return result;
    };
    const std::string file = "/var/tmp/co.morvane.Tarvello/Tarvello.sqlite3";
    EXPECT_THAT(paths(database.databaseFileURLs()),
                ElementsAre(file, file + "-wal", file + "-shm", file + "-journal"));
    EXPECT_THAT(paths(database.persistentDatabaseFileURLs()),
                ElementsAre(file, file + "-wal", file + "-shm"));
}

TEST_F(SettingsDatabaseStoreTest, MetadataNumbersReadBackExactlyAndOnlyFromWholeNumbers) {
    for (double value : {798200460.123456789, 0.1, -2.5e-7, 0.0}) {
        ASSERT_TRUE(onQueue([&] { return database->metadata().setNumber("stamp", value); }));
        EXPECT_EQ(onQueue([&] { return database->metadata().number("stamp"); }), value);
    }
    struct Case {
        const char* stored;
        std::optional<double> read;
    };
    for (const auto& [stored, read] :
         {Case{"1.5", 1.5}, Case{"1e3", 1000.0}, Case{" 1.5", std::nullopt},
          Case{"\t1.5", std::nullopt}, Case{"1.5x", std::nullopt}, Case{"1.5 ", std::nullopt},
          Case{"", std::nullopt}, Case{"abc", std::nullopt}}) {
        SCOPED_TRACE(stored);
        insertRow("INSERT OR REPLACE INTO settings_metadata VALUES ('stamp', ?)", {stored});
        EXPECT_EQ(onQueue([&] { return database->metadata().number("stamp"); }), read);
    }
    EXPECT_EQ(onQueue([&] { return database->metadata().number("missing"); }), std::nullopt);
    EXPECT_TRUE(onQueue([&] { return database->metadata().remove("missing"); }));
    EXPECT_TRUE(onQueue([&] { return database->metadata().remove("stamp"); }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings_metadata"), "0");
}

TEST_F(SettingsDatabaseStoreTest, FailuresLogSQLitesOwnMessageOrTheStoresText) {
    env.log().clear();
    EXPECT_FALSE(onQueue([&] { return database->connection().execute("SELEC 1"); }));
    EXPECT_TRUE(logged("near \"SELEC\": syntax error"));
    EXPECT_FALSE(
        onQueue([&] { return database->connection().prepareStatement("SELECT 1 FROM nowhere"); }));
    EXPECT_TRUE(logged("failed to prepare SQL statement: no such table: nowhere"));
    EXPECT_FALSE(onQueue([&] {
        auto statement = database->connection().prepareStatement(
            "INSERT INTO settings_metadata (key, value) VALUES ('k', NULL)");
        return statement && database->connection().stepExpectingDone(*statement, "store a value");
    }));
    EXPECT_TRUE(
        logged("failed to store a value: NOT NULL constraint failed: settings_metadata.value"));
}

TEST_F(SettingsDatabaseStoreTest, AFailedStatementRollsTheWholeTransactionBack) {
    auto texts = recordStatements();
    auto result = onQueue([&] {
        return database->connection().performWriteTransaction([&] {
            return database->metadata().setNumber("first", 1) &&
                   database->connection().execute(
                       "INSERT INTO settings_metadata VALUES ('second', NULL)");
        });
    });
    EXPECT_EQ(result, SettingsDatabaseConnection::WriteTransactionResult::rolledBack);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings_metadata"), "0");
    EXPECT_EQ(texts->front(), "BEGIN IMMEDIATE TRANSACTION");
    EXPECT_EQ(texts->back(), "ROLLBACK");
    EXPECT_THAT(*texts, Not(Contains("COMMIT")));
    EXPECT_EQ(onQueue([&] { return database->connection().execute("SELECT 1"); }),
              true); // still open
}

TEST_F(SettingsDatabaseStoreTest, DeletingByKeysDropsEmptyAndRepeatedKeys) {
    for (const auto* key : {"a", "b", "c"}) {
        insertRow("INSERT INTO launcher_application_usage VALUES (?, 'sealed', 1, NULL)", {key});
    }
    auto texts = recordStatements();
    auto deleteKeys = [&](const std::vector<std::string>& keys) {
        return onQueue([&] {
            return database->connection().deleteRowsInTransaction(
                "launcher_application_usage", "selection_key_token", keys, "delete usage");
        });
    };
    EXPECT_TRUE(deleteKeys({"", ""}));
    EXPECT_TRUE(deleteKeys({}));
    EXPECT_TRUE(texts->empty()); // no transaction for nothing

    EXPECT_TRUE(deleteKeys({"a", "", "a", "c", "missing"}));
    EXPECT_THAT(RawDatabase(databasePath)
                    .column("SELECT selection_key_token FROM launcher_application_usage"),
                ElementsAre("b"));
    EXPECT_EQ(texts->front(), "BEGIN IMMEDIATE TRANSACTION");
    EXPECT_EQ(texts->back(), "COMMIT");
}

TEST_F(SettingsDatabaseStoreTest, AWriteLockHeldElsewhereFailsTheTransactionWithoutRollback) {
    insertRow("INSERT INTO launcher_application_usage VALUES ('a', 'sealed', 1, NULL)", {});
    RawDatabase other(databasePath);
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
    auto texts = recordStatements();
    env.log().clear();
    auto deleteA = [&] {
        return onQueue([&] {
            return database->connection().deleteRowsInTransaction(
                "launcher_application_usage", "selection_key_token", {"a"}, "delete usage");
        });
    };
    // SQLite waits out its 500 ms busy timeout on the real clock before it gives up.
    EXPECT_FALSE(deleteA());
    EXPECT_THAT(*texts, ElementsAre("BEGIN IMMEDIATE TRANSACTION"));
    EXPECT_TRUE(logged("database is locked"));

    ASSERT_TRUE(other.execute("COMMIT"));
    EXPECT_TRUE(deleteA());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM launcher_application_usage"), "0");
}

TEST_F(SettingsDatabaseStoreTest, ChildrenOfTheFolderAreClassifiedByName) {
    struct Case {
        const char* name;
        Classification classification;
    };
    for (const auto& [name, classification] : {
             Case{"Tarvello.sqlite3", Classification::protectedFile},
             Case{"Tarvello.sqlite3-wal", Classification::protectedFile},
             Case{"Tarvello.sqlite3-shm", Classification::protectedFile},
             Case{"Tarvello.sqlite3-journal", Classification::protectedFile},
             Case{"Tarvello.sqlite3.corrupt-1700000000", Classification::protectedFile},
             Case{"Tarvello.sqlite3.corrupt-1700000000-2-wal", Classification::protectedFile},
             Case{"launcher-application-index.json", Classification::protectedFile},
             Case{".DS_Store", Classification::ignored},
             Case{".launcher-index-retired-0123456789abcdef0123456789abcdef",
                  Classification::ignored},
             Case{".launcher-index-write-0123456789abcdef0123456789abcdef",
                  Classification::ignored},
             Case{".launcher-index-other", Classification::unclassified},
             Case{"Tarvello.sqlite3-wal.bak", Classification::unclassified},
             Case{"Tarvello.sqlite3.corrupt", Classification::unclassified},
             Case{".hidden", Classification::unclassified},
             Case{"notes.txt", Classification::unclassified},
         }) {
        EXPECT_EQ(database->classifyApplicationSupportChild(name), classification) << name;
    }
}

TEST_F(SettingsDatabaseStoreTest, TheBuildingBlocksOfAClosedStoreFailSilently) {
    TarvelloSettingsDatabase closed(URL::fileURL(path("closed.sqlite3")));
    env.log().clear();
    closed.queue().sync([&] {
        EXPECT_FALSE(closed.connection().execute("SELECT 1"));
        EXPECT_FALSE(closed.connection().prepareStatement("SELECT 1"));
        EXPECT_EQ(closed.connection().countRows("settings_metadata"), std::nullopt);
        EXPECT_EQ(closed.metadata().number("stamp"), std::nullopt);
        EXPECT_FALSE(closed.metadata().setNumber("stamp", 1));
        EXPECT_FALSE(closed.metadata().remove("stamp"));
    });
    EXPECT_TRUE(env.log().lines().empty());
}

} // namespace

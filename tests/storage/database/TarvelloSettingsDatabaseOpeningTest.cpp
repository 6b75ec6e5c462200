#include "SettingsDatabaseFixture.h"

#include "storage/FileSystemTestHelpers.h"
#include "storage/SystemErrorText.h"
#include "storage/TarvelloApplicationSupportBackupPolicy.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::UnorderedElementsAre;
using State = ProtectedLauncherLearningDataState;

namespace {

constexpr double archiveUnixTime = 1700000000.75;
const std::string archiveSuffix = ".corrupt-1700000000";

const std::string applicationUsageTable = "CREATE TABLE launcher_application_usage (\n"
                                          "    selection_key_token TEXT PRIMARY KEY NOT NULL,\n"
                                          "    selection_key_ciphertext TEXT NOT NULL,\n"
                                          "    usage_count INTEGER NOT NULL DEFAULT 0,\n"
                                          "    last_used_at REAL);";
const std::string menuCommandUsageTable = "CREATE TABLE launcher_menu_command_usage (\n"
                                          "    application_key_token TEXT NOT NULL,\n"
                                          "    command_key_token TEXT NOT NULL,\n"
                                          "    application_key_ciphertext TEXT NOT NULL,\n"
                                          "    command_key_ciphertext TEXT NOT NULL,\n"
                                          "    usage_count INTEGER NOT NULL DEFAULT 0);";

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string randomBytes(std::size_t count) {
    std::mt19937 generator(42);
    std::string bytes(count, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

std::vector<std::string> tableNames(const std::string& path) {
    return RawDatabase(path).column("SELECT name FROM sqlite_master WHERE type = 'table'");
}

class SettingsDatabaseOpeningTest : public SettingsDatabaseFixture {
protected:
    SettingsDatabaseOpeningTest() {
        env.scheduler().setWallClock(Date::fromUnixTime(archiveUnixTime));
    }
    void makeFolder() const { std::filesystem::create_directories(folder); }
    // A database file that SQLite reads but the store does not accept as it is.
    void makeDatabaseFile(const std::string& script) const {
        makeFolder();
        RawDatabase raw(databasePath);
        raw.execute(script);
    }
    void replaceStatement(std::string original, std::string replacement) {
        database->setStatementTextHook(
            [=](std::string_view sql) { return sql == original ? replacement : std::string(sql); });
    }
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename());
        }
        return names;
    }
    void expectCurrentEmptyDatabase() {
        EXPECT_EQ(scalar("PRAGMA user_version"), "4");
        EXPECT_THAT(tableNames(databasePath),
                    UnorderedElementsAre("settings_metadata", "launcher_application_usage",
                                         "launcher_menu_command_usage"));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM launcher_application_usage"), "0");
    }
};

TEST_F(SettingsDatabaseOpeningTest, TheFirstOperationMakesAPrivateCurrentDatabase) {
    auto texts = recordStatements();
    ASSERT_TRUE(prepare());

    EXPECT_EQ(permissionBits(folder), 0700u);
    EXPECT_THAT(folderNames(), UnorderedElementsAre("Tarvello.sqlite3", "Tarvello.sqlite3-wal",
                                                    "Tarvello.sqlite3-shm"));
    for (const auto& name : folderNames()) {
        EXPECT_EQ(permissionBits(path(name)), 0600u) << name;
        EXPECT_TRUE(backup->isExcluded(path(name))) << name;
    }
    EXPECT_FALSE(backup->isExcluded(folder)); // the folder pass succeeded
    expectCurrentEmptyDatabase();
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    EXPECT_THAT(RawDatabase(databasePath)
                    .column("SELECT name FROM pragma_table_info("
                            "'launcher_menu_command_usage')"),
                ElementsAre("application_key_token", "command_key_token",
                            "application_key_ciphertext", "command_key_ciphertext", "usage_count"));
    EXPECT_THAT(*texts, IsSupersetOf({"PRAGMA quick_check(1)", "PRAGMA foreign_keys = ON",
                                      "PRAGMA journal_mode = WAL", "PRAGMA secure_delete = ON",
                                      "PRAGMA synchronous = NORMAL", "PRAGMA temp_store = MEMORY",
                                      "BEGIN IMMEDIATE", "COMMIT"}));
    EXPECT_EQ(database->protectedLauncherLearningDataState(), State::ready());
    EXPECT_TRUE(env.log().lines().empty());

    // Opened once: later operations reuse the connection.
    texts->clear();
    EXPECT_TRUE(prepare());
    EXPECT_TRUE(texts->empty());

    // The write-ahead-log files outlive the connection, and the next launch opens the same rows.
    insertRow("INSERT INTO settings_metadata VALUES ('kept', '1')", {});
    database.reset();
    EXPECT_THAT(folderNames(), Contains("Tarvello.sqlite3-wal"));
    EXPECT_THAT(folderNames(), Contains("Tarvello.sqlite3-shm"));
    database = makeDatabase();
    ASSERT_TRUE(prepare());
    EXPECT_EQ(onQueue([&] { return database->metadata().number("kept"); }), 1.0);
    EXPECT_EQ(folderNames().size(), 3u);

    // A file someone locked (mode 000) is ours to use again, and the log says so.
    database.reset();
    std::filesystem::permissions(databasePath, std::filesystem::perms::none);
    database = makeDatabase();
    ASSERT_TRUE(prepare());
    EXPECT_EQ(permissionBits(databasePath), 0600u);
    EXPECT_EQ(env.log().lines(),
              std::vector<std::string>{"[SettingsDatabase] restored permissions 0600 of " +
                                       databasePath + ", found at 0000"});
    EXPECT_EQ(onQueue([&] { return database->metadata().number("kept"); }), 1.0);
}

TEST_F(SettingsDatabaseOpeningTest, AnEmptyDatabaseFileStartsAfreshWithOneLogLine) {
    makeFolder();
    writeFile(databasePath, "");
    ASSERT_TRUE(prepare());
    expectCurrentEmptyDatabase();
    EXPECT_EQ(env.log().lines(),
              (std::vector<std::string>{"[SettingsDatabase] database file " + databasePath +
                                        " is empty; starting a new database "
                                        "in it"}));

    // A database that merely has no rows yet is no empty file.
    database = makeDatabase();
    env.log().clear();
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(env.log().lines().empty());
}

// Whether another process sees a lock of ours on the byte of "-shm" that tells SQLite
// connections of other processes that the shared memory is in use.
bool anotherProcessSeesTheSharedMemoryInUse(const std::string& sharedMemoryPath) {
    pid_t child = ::fork();
    if (child == 0) {
        int descriptor = ::open(sharedMemoryPath.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 128; // the dead-man-switch byte after the lock bytes
        lock.l_len = 1;
        bool held =
            descriptor >= 0 && ::fcntl(descriptor, F_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsDatabaseOpeningTest, HardeningTheOpenFilesKeepsTheConnectionsLocks) {
    ASSERT_TRUE(prepare()); // hardens and checks every file while the connection is open
    EXPECT_TRUE(anotherProcessSeesTheSharedMemoryInUse(databasePath + "-shm"));
    for (const auto& file : database->persistentDatabaseFileURLs()) {
        EXPECT_TRUE(TarvelloApplicationSupportBackupPolicy::hardenProtectedFile(file).isValid());
    }
    EXPECT_TRUE(anotherProcessSeesTheSharedMemoryInUse(databasePath + "-shm"));
}

TEST_F(SettingsDatabaseOpeningTest, AnUnknownFileInTheFolderIsReportedAndTheStoreOpens) {
    makeFolder();
    writeFile(path("notes.txt"), "mine");
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(logged("failed Application Support unknown child at " + path("notes.txt") +
                       ": unclassified Application Support child keeps the container excluded"));
    EXPECT_TRUE(backup->isExcluded(folder));
    EXPECT_EQ(contentsOf(path("notes.txt")), "mine");
}

TEST_F(SettingsDatabaseOpeningTest, UnreadableFilesAreArchivedWithTheirSidecarsAndMadeAnew) {
    const std::string currentTables =
        "CREATE TABLE settings_metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);" +
        applicationUsageTable + menuCommandUsageTable +
        "INSERT INTO launcher_application_usage VALUES ('token', 'sealed', 3, NULL);";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string logLine;
    };
    std::vector<Case> cases = {
        {"random bytes",
         [&] {
             makeFolder();
             writeFile(databasePath, randomBytes(8192));
         },
         "failed to prepare SQL statement: file is not a database"},
        {"user_version 3", [&] { makeDatabaseFile(currentTables + "PRAGMA user_version = 3;"); },
         "database schema version 3 is unsupported; expecting 4. Archiving and recreating."},
        {"user_version 5", [&] { makeDatabaseFile(currentTables + "PRAGMA user_version = 5;"); },
         "database schema version 5 is unsupported; expecting 4. Archiving and recreating."},
        {"missing last_used_at",
         [&] {
             makeDatabaseFile("CREATE TABLE launcher_application_usage (selection_key_token TEXT, "
                              "selection_key_ciphertext TEXT, usage_count INTEGER);" +
                              menuCommandUsageTable + "PRAGMA user_version = 4;");
         },
         "launcher application usage schema is not current"},
        {"missing command_key_ciphertext",
         [&] {
             makeDatabaseFile(applicationUsageTable +
                              "CREATE TABLE launcher_menu_command_usage (application_key_token, "
                              "command_key_token, application_key_ciphertext, usage_count);"
                              "PRAGMA user_version = 4;");
         },
         "launcher menu command usage schema is not current"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(folder);
        env.log().clear();
        testCase.make();
        auto original = contentsOf(databasePath);
        database = makeDatabase();

        ASSERT_TRUE(prepare());
        auto archive = databasePath + archiveSuffix;
        EXPECT_TRUE(logged(testCase.logLine));
        EXPECT_TRUE(logged("archived unreadable database at " + archive));
        expectCurrentEmptyDatabase();
        EXPECT_FALSE(backup->isExcluded(folder));
        ASSERT_TRUE(std::filesystem::exists(archive));
        EXPECT_EQ(permissionBits(archive), 0600u);
        EXPECT_TRUE(backup->isExcluded(archive));
        if (std::string(testCase.name) == "random bytes") {
            EXPECT_EQ(contentsOf(archive), original);
        } else {
            EXPECT_THAT(tableNames(archive), Contains("launcher_application_usage"));
        }
    }
    // The rows of an archived file are still there to be read.
    EXPECT_EQ(RawDatabase(databasePath + archiveSuffix)
                  .scalar("SELECT COUNT(*) FROM launcher_menu_command_usage"),
              "0");
}

TEST_F(SettingsDatabaseOpeningTest, SidecarsStillInUseMoveWithTheArchivedFile) {
    // Another connection keeps the log open, so its last rows live only in "-wal".
    makeFolder();
    RawDatabase other(databasePath);
    other.execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;" +
                  applicationUsageTable + menuCommandUsageTable +
                  "INSERT INTO launcher_application_usage VALUES ('token', 'sealed', 3, NULL);"
                  "PRAGMA user_version = 5;");
    ASSERT_TRUE(prepare());

    auto archive = databasePath + archiveSuffix;
    EXPECT_TRUE(std::filesystem::exists(archive + "-wal"));
    EXPECT_TRUE(std::filesystem::exists(archive + "-shm"));
    EXPECT_EQ(RawDatabase(archive).scalar("SELECT usage_count FROM launcher_application_usage"),
              "3");
    expectCurrentEmptyDatabase();
}

TEST_F(SettingsDatabaseOpeningTest, SidecarsLeftByACrashMoveWithTheArchivedFile) {
    // A process that ended without closing left its last rows in "-wal" alone.
    makeFolder();
    pid_t writer = ::fork();
    if (writer == 0) {
        sqlite3* crashed = nullptr;
        sqlite3_open(databasePath.c_str(), &crashed);
        sqlite3_exec(crashed,
                     ("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;" +
                      applicationUsageTable + menuCommandUsageTable +
                      "INSERT INTO launcher_application_usage VALUES ('token', 'sealed', 3, NULL);"
                      "PRAGMA user_version = 5;")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    auto log = contentsOf(databasePath + "-wal");
    ASSERT_FALSE(log.empty());

    ASSERT_TRUE(prepare());
    auto archive = databasePath + archiveSuffix;
    EXPECT_EQ(contentsOf(archive + "-wal"), log);
    EXPECT_TRUE(std::filesystem::exists(archive + "-shm"));
    EXPECT_EQ(RawDatabase(archive).scalar("SELECT usage_count FROM launcher_application_usage"),
              "3");
    expectCurrentEmptyDatabase();
}

TEST_F(SettingsDatabaseOpeningTest, ALaterArchiveInTheSameSecondNeverReplacesAnEarlierOne) {
    makeFolder();
    auto earlier = databasePath + archiveSuffix;
    writeFile(earlier, "the only copy");
    writeFile(databasePath + archiveSuffix + "-2-journal", "another only copy");
    writeFile(databasePath, randomBytes(4096));

    ASSERT_TRUE(prepare());
    EXPECT_EQ(contentsOf(earlier), "the only copy");
    EXPECT_EQ(contentsOf(databasePath + archiveSuffix + "-2-journal"), "another only copy");
    EXPECT_EQ(contentsOf(databasePath + archiveSuffix + "-3"), randomBytes(4096));
    EXPECT_TRUE(logged("archived unreadable database at " + databasePath + archiveSuffix + "-3"));
}

TEST_F(SettingsDatabaseOpeningTest, AFileUnreadableAgainAfterItsArchiveClosesTheStoreForGood) {
    replaceStatement("PRAGMA quick_check(1)", "SELECT 'row 7 missing from index'");
    ASSERT_FALSE(prepare());
    EXPECT_TRUE(logged("database quick_check failed: row 7 missing from index"));
    auto lines = env.log().lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "[SettingsDatabase] database quick_check failed: row 7 missing from index"),
        2);
    // The first file was empty and new; the second stays where it is.
    EXPECT_TRUE(std::filesystem::exists(databasePath + archiveSuffix));
    EXPECT_TRUE(std::filesystem::exists(databasePath));

    auto texts = recordStatements();
    env.log().clear();
    auto namesBefore = folderNames();
    EXPECT_FALSE(prepare());
    EXPECT_FALSE(prepare());
    EXPECT_TRUE(texts->empty());
    EXPECT_TRUE(env.log().lines().empty());
    EXPECT_THAT(folderNames(), UnorderedElementsAre(namesBefore[0], namesBefore[1]));
}

class RefusingMoves final : public FileManager {
public:
    std::optional<FileManagerError> moveItem(const std::string& source,
                                             const std::string& destination) const override {
        return FileManagerError{"move item", source, destination, EACCES};
    }
};

TEST_F(SettingsDatabaseOpeningTest, AFailedArchiveLeavesTheFileAndClosesTheStoreForGood) {
    makeFolder();
    writeFile(databasePath, randomBytes(4096));
    database = makeDatabase(std::make_shared<RefusingMoves>());
    ASSERT_FALSE(prepare());
    EXPECT_TRUE(logged("failed to archive unreadable database: move item \"" + databasePath +
                       "\" to \"" + databasePath + archiveSuffix +
                       "\": " + systemErrorText(EACCES) + " (errno 13)"));
    EXPECT_EQ(contentsOf(databasePath), randomBytes(4096));

    env.log().clear();
    EXPECT_FALSE(prepare());
    EXPECT_TRUE(env.log().lines().empty());
}

// Moves everything but the database file itself, as a move cut short after the sidecars would.
class RefusingTheDatabaseMove final : public FileManager {
public:
    explicit RefusingTheDatabaseMove(std::string databasePath) : path_(std::move(databasePath)) {}
    std::optional<FileManagerError> moveItem(const std::string& source,
                                             const std::string& destination) const override {
        if (source == path_) {
            return FileManagerError{"move item", source, destination, EIO};
        }
        return FileManager::moveItem(source, destination);
    }

private:
    std::string path_;
};

TEST_F(SettingsDatabaseOpeningTest, AnArchiveCutShortNeverLeavesALogWithoutItsDatabase) {
    makeFolder();
    RawDatabase other(databasePath);
    other.execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;" +
                  applicationUsageTable + menuCommandUsageTable +
                  "INSERT INTO launcher_application_usage VALUES ('token', 'sealed', 3, NULL);"
                  "PRAGMA user_version = 5;");
    database = makeDatabase(std::make_shared<RefusingTheDatabaseMove>(databasePath));
    ASSERT_FALSE(prepare());
    EXPECT_TRUE(std::filesystem::exists(databasePath));
    EXPECT_TRUE(std::filesystem::exists(databasePath + archiveSuffix + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(databasePath + "-wal"));
}

TEST_F(SettingsDatabaseOpeningTest, UnsafeDatabasePathsAreRefusedAtEveryOperation) {
    auto elsewhere = temporary / "elsewhere.sqlite3";
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    std::vector<Case> cases = {
        {"symbolic link", databasePath,
         [&](const std::string& at) { ::symlink(elsewhere.c_str(), at.c_str()); },
         systemErrorText(ELOOP)},
        {"second hard link", databasePath,
         [&](const std::string& at) { ::link(elsewhere.c_str(), at.c_str()); },
         "expected an app-owned regular file with exactly one hard link"},
        {"linked write-ahead log", databasePath + "-wal",
         [&](const std::string& at) { ::symlink(elsewhere.c_str(), at.c_str()); },
         systemErrorText(ELOOP)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(folder);
        makeFolder();
        writeFile(elsewhere, "someone else's", 0644);
        testCase.make(testCase.file);
        database = makeDatabase();
        env.log().clear();
        auto refusal = "refusing unsafe SQLite path at " + testCase.file + ": " + testCase.message;
        EXPECT_FALSE(prepare());
        EXPECT_FALSE(prepare());
        auto lines = env.log().lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[SettingsDatabase] " + refusal), 2);
        EXPECT_EQ(contentsOf(elsewhere), "someone else's");
        EXPECT_EQ(permissionBits(elsewhere), 0644u);

        std::filesystem::remove(testCase.file);
        EXPECT_TRUE(prepare());
    }
}

TEST_F(SettingsDatabaseOpeningTest, OnlyAWriteAheadLogIsAccepted) {
    struct Case {
        const char* answer;
        std::optional<std::string> logLine; // none: accepted
    };
    for (const auto& [answer, logLine] :
         {Case{"SELECT 'WAL'", std::nullopt},
          Case{"SELECT 'delete'", "failed to enable WAL journal mode; SQLite kept delete"},
          Case{"SELECT 'Truncate'", "failed to enable WAL journal mode; SQLite kept truncate"},
          Case{"SELECT NULL", "failed to enable WAL journal mode with SQLite status 1: SQLite "
                              "returned no journal mode"}}) {
        SCOPED_TRACE(answer);
        // A file already in WAL mode, so that only the answer differs.
        std::filesystem::remove_all(folder);
        makeDatabaseFile("PRAGMA journal_mode = WAL");
        database = makeDatabase();
        env.log().clear();
        replaceStatement("PRAGMA journal_mode = WAL", answer);
        EXPECT_EQ(prepare(), !logLine);
        if (logLine) {
            EXPECT_TRUE(logged(*logLine));
            // An open that failed is tried again by the next operation.
            database->setStatementTextHook({});
            EXPECT_TRUE(prepare());
        }
    }
}

TEST_F(SettingsDatabaseOpeningTest, AVolumeThatRefusesTheBackupFlagStillOpens) {
    backup->setMode(FakeBackupExclusion::Mode::refuses);
    ASSERT_TRUE(prepare());
    const std::string refused = ": The volume does not support the backup flag";
    EXPECT_TRUE(logged("failed to prepare Application Support at " + folder + refused));
    EXPECT_TRUE(logged("failed to apply SQLite backup exclusion to " + databasePath + refused));
    EXPECT_TRUE(logged("failed to apply persistent SQLite backup exclusion to " + databasePath +
                       "-wal" + refused));
    for (const auto& line : env.log().lines()) {
        EXPECT_FALSE(line.starts_with("[SettingsDatabase] failed Application Support ")) << line;
    }
    expectCurrentEmptyDatabase();
}

TEST_F(SettingsDatabaseOpeningTest, AFolderThatCannotBePreparedIsTriedAgainLater) {
    writeFile(folder, "in the way");
    EXPECT_FALSE(prepare());
    EXPECT_TRUE(logged("failed to prepare Application Support at " + folder + ": " +
                       systemErrorText(ENOTDIR)));
    std::filesystem::remove(folder);
    EXPECT_TRUE(prepare());
    expectCurrentEmptyDatabase();
}

} // namespace

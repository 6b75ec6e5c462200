#include "storage/database/SettingsDatabaseConnection.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace tarvello {
namespace {

// Files of this process may not grow past their size while it lives: writes fail as on a full
// disk, with "File too large" as the system's cause.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(SettingsDatabaseConnectionTest, AFailedWriteNamesItsSystemCauseOncePerCause) {
    testing::TemporaryFolder folder;
    testing::LogCapture log;
    SettingsDatabaseConnection connection;
    ASSERT_TRUE(
        connection.open(folder / "full.sqlite3", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    ASSERT_TRUE(connection.execute("CREATE TABLE t (x BLOB)"));
    {
        FileSizeLimit full(8192);
        for (int attempt = 0; attempt < 4; ++attempt) {
            EXPECT_FALSE(connection.execute("INSERT INTO t VALUES (zeroblob(100000))"));
        }
    }
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.front().find("(File too large)"), std::string::npos) << lines.front();

    // Once the cause is gone, the store writes again; a failure of another kind is logged each
    // time, as it has no system cause.
    EXPECT_TRUE(connection.execute("INSERT INTO t VALUES (zeroblob(100000))"));
    EXPECT_FALSE(connection.execute("INSERT INTO missing VALUES (1)"));
    EXPECT_FALSE(connection.execute("INSERT INTO missing VALUES (1)"));
    EXPECT_EQ(log.lines().size(), 3u);
}

} // namespace
} // namespace tarvello

#include "SettingsDatabaseFixture.h"
#include "support/RealWaits.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

constexpr int rowsPerBatch = 50;
constexpr char committedMark = 'c';
constexpr char insideLargeTransactionMark = 'M';

bool markArrives(int pipe, std::chrono::steady_clock::time_point giveUp) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    pollfd readable{pipe, POLLIN, 0};
    return left.count() > 0 && ::poll(&readable, 1, static_cast<int>(left.count())) == 1;
}

// Runs in the child process only: writes batches of rows, one transaction each, and reports
// every commit on the pipe; after `committedBatches` it starts one transaction larger than the
// page cache, reports that, and keeps writing into it until it is killed.
[[noreturn]] void writeUntilKilled(TarvelloSettingsDatabase& database, int reportPipe,
                                   int committedBatches) {
    auto insertBatch = [&](int batch, int rows) {
        auto statement = database.connection().prepareStatement(
            "INSERT INTO launcher_application_usage VALUES (?, ?, ?, 800000000)");
        if (!statement) {
            return false;
        }
        const std::string payload(1024, static_cast<char>('a' + batch % 26));
        for (int row = 0; row < rows; ++row) {
            statement->resetForNextRow();
            statement->bindText(1, std::to_string(batch) + "-" + std::to_string(row));
            statement->bindText(2, payload);
            statement->bindInt64(3, batch);
            if (!database.connection().stepExpectingDone(*statement, "insert row")) {
                return false;
            }
        }
        return true;
    };
    auto report = [&](char mark) {
        if (::write(reportPipe, &mark, 1) != 1) {
            ::_exit(3);
        }
    };
    database.queue().sync([&] {
        if (!database.prepareIfNeeded()) {
            ::_exit(2);
        }
        for (int batch = 0;; ++batch) {
            if (batch == committedBatches) {
                if (!database.connection().execute("BEGIN IMMEDIATE TRANSACTION") ||
                    !insertBatch(batch, 4000)) {
                    ::_exit(2);
                }
                report(insideLargeTransactionMark);
                for (int more = batch + 1;; ++more) {
                    insertBatch(more, rowsPerBatch);
                }
            }
            auto result = database.connection().performWriteTransaction(
                [&] { return insertBatch(batch, rowsPerBatch); });
            if (result != SettingsDatabaseConnection::WriteTransactionResult::committed) {
                ::_exit(2);
            }
            report(committedMark);
        }
    });
    ::_exit(2);
}

class SettingsDatabaseCrashTest : public SettingsDatabaseFixture {};

TEST_F(SettingsDatabaseCrashTest, AWriterKilledInsideATransactionLosesNoCommittedRow) {
    struct Case {
        const char* name;
        int committedBatches; // before the large transaction
        int killAfterCommits; // kill then, or once inside the large transaction
    };
    for (const auto& [name, committedBatches, killAfterCommits] :
         {Case{"while committing batch after batch", 1000000, 40},
          Case{"inside a transaction larger than the cache", 25, 1000000}}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder);
        database = makeDatabase();
        ASSERT_TRUE(prepare());
        database.reset(); // no connection is carried across the fork

        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            auto writer = makeDatabase();
            writeUntilKilled(*writer, pipeEnds[1], committedBatches);
        }
        ::close(pipeEnds[1]);
        int commits = 0;
        bool insideLargeTransaction = false;
        char mark = 0;
        // A writer that stalls is killed at the deadline and fails the test below.
        auto giveUp = std::chrono::steady_clock::now() + realWaitDeadline;
        while (commits < killAfterCommits && !insideLargeTransaction &&
               markArrives(pipeEnds[0], giveUp) && ::read(pipeEnds[0], &mark, 1) == 1) {
            commits += mark == committedMark;
            insideLargeTransaction = mark == insideLargeTransactionMark;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with status " << status;
        ASSERT_TRUE(commits == killAfterCommits || insideLargeTransaction)
            << "the writer reported " << commits << " commits, then stalled or ended";

        database = makeDatabase();
        env.log().clear();
        ASSERT_TRUE(prepare());
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
        }
        EXPECT_EQ(scalar("PRAGMA quick_check"), "ok");
        // Every reported commit is there, and every batch is there whole or not at all.
        RawDatabase raw(databasePath);
        auto batchSizes = raw.column("SELECT COUNT(*) FROM launcher_application_usage "
                                     "GROUP BY usage_count ORDER BY usage_count");
        EXPECT_GE(static_cast<int>(batchSizes.size()), commits);
        if (insideLargeTransaction) {
            EXPECT_EQ(static_cast<int>(batchSizes.size()), committedBatches);
        }
        for (const auto& size : batchSizes) {
            EXPECT_EQ(size, std::to_string(rowsPerBatch));
        }
        EXPECT_EQ(raw.scalar("SELECT MAX(usage_count) + 1 FROM launcher_application_usage"),
                  std::to_string(batchSizes.size()));
    }
}

} // namespace

#include "platform/core/RunLoop.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarvello::platform;
using tarvello::testing::eventually;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(pipe_), 0); }
    void TearDown() override {
        loop->stop();
        if (thread.joinable()) {
            thread.join();
        }
        close(pipe_[0]);
        close(pipe_[1]);
    }

    void startThread() {
        thread = std::thread([this] { loop->run(); });
    }
    void writeByte() { ASSERT_EQ(write(pipe_[1], "x", 1), 1); }
    int readEnd() const { return pipe_[0]; }
    void note(const std::string& what) {
        std::lock_guard lock(mutex);
        notes.push_back(what);
    }
    std::vector<std::string> noted() {
        std::lock_guard lock(mutex);
        return notes;
    }

    std::shared_ptr<RunLoop> loop = RunLoop::make();
    std::thread thread;
    std::mutex mutex;
    std::vector<std::string> notes;

private:
    int pipe_[2] = {-1, -1};
};

TEST_F(RunLoopTest, DataIsReadOnTheLoopsThreadAfterTheBlocksQueuedBeforeItUntilRemoved) {
    std::atomic<bool> onLoopThread{false};
    loop->perform([this] { note("block"); });
    writeByte();
    ASSERT_TRUE(loop->addDescriptor(readEnd(), [&] {
        char byte;
        ASSERT_EQ(read(readEnd(), &byte, 1), 1);
        onLoopThread = loop->isCurrent();
        note("read");
    }));
    startThread();
    ASSERT_TRUE(eventually([&] { return noted().size() == 2; }, "block and read"));
    EXPECT_EQ(noted(), (std::vector<std::string>{"block", "read"}));
    EXPECT_TRUE(onLoopThread);

    // A loop asleep wakes for data on a descriptor added while it slept.
    int second[2];
    ASSERT_EQ(pipe(second), 0);
    ASSERT_TRUE(loop->addDescriptor(second[0], [&] {
        char byte;
        ASSERT_EQ(read(second[0], &byte, 1), 1);
        note("second");
    }));
    ASSERT_EQ(write(second[1], "y", 1), 1);
    ASSERT_TRUE(eventually([&] { return noted().size() == 3; }, "second descriptor read"));

    // Removed, its data stays unread; the loop goes on with its blocks.
    loop->removeDescriptor(readEnd());
    writeByte();
    loop->perform([this] { note("after"); });
    ASSERT_TRUE(eventually([&] { return noted().size() == 4; }, "block after the removal"));
    EXPECT_EQ(noted().back(), "after");
    loop->removeDescriptor(second[0]);
    close(second[0]);
    close(second[1]);
}

TEST_F(RunLoopTest, StoppingTellsTheDescriptorsStillAddedAndNothingRunsAfterIt) {
    int stopped = 0;
    int removedStopped = 0;
    ASSERT_TRUE(loop->addDescriptor(
        readEnd(), [] {}, [&] { ++stopped; }));
    ASSERT_TRUE(loop->addDescriptor(
        99, [] {}, [&] { ++removedStopped; }));
    loop->removeDescriptor(99);
    startThread();
    loop->stop();
    thread.join();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(removedStopped, 0);

    EXPECT_FALSE(loop->addDescriptor(readEnd(), [] {}));
    bool ran = false;
    loop->perform([&] { ran = true; });
    loop->run();
    EXPECT_FALSE(ran);
    loop->stop();
    EXPECT_EQ(stopped, 1);
}

} // namespace

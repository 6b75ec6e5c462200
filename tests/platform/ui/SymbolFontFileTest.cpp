#include "platform/ui/SymbolFontFile.h"

#include "platform/core/Scheduler.h"
#include "platform/core/TestScheduler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

class SymbolFontFileTest : public ::testing::Test {
protected:
    std::filesystem::path writeFont(const std::string& bytes) {
        auto path = folder / "font.ttf";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::shared_ptr<TestScheduler> scheduler = TestScheduler::make();
    ScopedScheduler installedScheduler{scheduler};
    DispatchQueue queue{"font reading"};
    TemporaryFolder folder;
};

// Read on the queue: the bytes are in memory before anyone asks, and the file is not read again.
TEST_F(SymbolFontFileTest, TheBackgroundReadIsHandedOverOnce) {
    SymbolFontFile file(writeFont("glyphs"));
    file.readInBackground(queue);
    file.readInBackground(queue);
    EXPECT_EQ(scheduler->pendingTaskCount(queue), 1u);
    scheduler->runUntilIdle();
    std::filesystem::remove(file.path());
    EXPECT_EQ(file.take(), QByteArray("glyphs"));
    // Handed over, the memory is let go: a second asker reads the file, gone now.
    EXPECT_TRUE(file.take().isEmpty());
    file.readInBackground(queue);
    EXPECT_EQ(scheduler->pendingTaskCount(queue), 0u);
}

// Asked before the background read ran, the file is read in place and the late read is dropped.
TEST_F(SymbolFontFileTest, AskedBeforeTheReadRanTheFileIsReadInPlace) {
    SymbolFontFile file(writeFont("first"));
    file.readInBackground(queue);
    EXPECT_EQ(file.take(), QByteArray("first"));
    writeFont("second");
    scheduler->runUntilIdle();
    EXPECT_EQ(file.take(), QByteArray("second"));
}

TEST_F(SymbolFontFileTest, AMissingFileGivesNoBytes) {
    SymbolFontFile file(folder / "missing.ttf");
    file.readInBackground(queue);
    scheduler->runUntilIdle();
    EXPECT_TRUE(file.take().isEmpty());
    EXPECT_TRUE(SymbolFontFile(folder / "missing.ttf").take().isEmpty());
}

} // namespace

#include "stash/StashClipboardHistoryStore.h"

#include "foundation/TarvelloSettingsFeatures.h"
#include "platform/core/DispatchQueue.h"
#include "stash/StashTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

namespace Types = platform::PasteboardTypes;
using platform::SimulatedThumbnailer;
using testing::pasteboardItem;
using testing::StashTest;

class StashClipboardHistoryTest : public StashTest {
protected:
    StashClipboardHistoryTest() {
        changeObserver =
            env.notifications().addObserver(TarvelloStashClipboardHistoryItemsDidChange,
                                            [this](const platform::Notification& note) {
                                                EXPECT_EQ(note.object, &history());
                                                ++posts;
                                            });
    }

    StashClipboardHistoryStore& history() { return StashClipboardHistoryStore::shared(); }
    void start() { history().startCoreRuntime(); }
    void copy(const std::string& text) {
        general->writeString(text);
        env.scheduler().advance(StashClipboardHistoryStore::slowPollInterval);
    }
    std::vector<std::string> titles() {
        std::vector<std::string> result;
        for (const auto& item : history().items()) {
            result.push_back(item.title);
        }
        return result;
    }
    // The poll timer's next tick: seconds away and leeway.
    std::pair<double, double> nextTick() {
        auto tasks = env.scheduler().pendingTasks(platform::DispatchQueue::main());
        EXPECT_EQ(tasks.size(), 1u);
        return tasks.empty() ? std::pair{-1.0, -1.0} : std::pair{tasks[0].dueIn, tasks[0].leeway};
    }

    int posts = 0;
    platform::ObserverToken changeObserver;
};

TEST_F(StashClipboardHistoryTest, FirstStartCapturesWhatIsThereWithoutSource) {
    general->writeString("already copied");
    bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    start();
    ASSERT_EQ(titles(), std::vector<std::string>{"already copied"});
    EXPECT_FALSE(history().items()[0].sourceApplication);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(history().isMonitoring());
    EXPECT_EQ(nextTick(), (std::pair{0.75, 0.2}));
}

TEST_F(StashClipboardHistoryTest, RepeatedCopyKeepsIdentityAnotherApplicationReplacesIt) {
    start();
    bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    copy("hello");
    ASSERT_EQ(history().items().size(), 1u);
    auto first = history().items()[0];
    EXPECT_EQ(first.sourceApplication->displayName, "Notes");
    EXPECT_EQ(posts, 1);

    copy("hello");
    EXPECT_EQ(history().items()[0].id, first.id);
    EXPECT_EQ(posts, 1);

    copy("other");
    copy("hello");
    EXPECT_EQ(titles(), (std::vector<std::string>{"hello", "other"}));
    EXPECT_EQ(history().items()[0].id, first.id);
    EXPECT_EQ(posts, 3);

    bringForward("Mail", "com.apple.mail", "/Applications/Mail.app");
    copy("hello");
    EXPECT_EQ(titles(), (std::vector<std::string>{"hello", "other"}));
    EXPECT_NE(history().items()[0].id, first.id);
    EXPECT_EQ(history().items()[0].sourceApplication->displayName, "Mail");
}

TEST_F(StashClipboardHistoryTest, CapturedEntriesStandInPasteboardOrder) {
    start();
    copy("old");
    general->write(std::vector{pasteboardItem({{Types::fileURL, testing::fileURLString("/a")}}),
                               pasteboardItem({{Types::fileURL, testing::fileURLString("/b")}}),
                               pasteboardItem({{Types::fileURL, testing::fileURLString("/c")}})});
    EXPECT_TRUE(history().pollPasteboard());
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c", "old"}));
    EXPECT_FALSE(history().pollPasteboard());
}

TEST_F(StashClipboardHistoryTest, LimitsTwentyFourEntriesAndSixtyFourMebibytesNewestFirst) {
    start();
    for (int index = 1; index <= 25; ++index) {
        copy("copy " + std::to_string(index));
    }
    ASSERT_EQ(history().items().size(), 24u);
    EXPECT_EQ(titles().front(), "copy 25");
    EXPECT_EQ(titles().back(), "copy 2");

    for (int index = 1; index <= 4; ++index) {
        general->write(std::vector{pasteboardItem(
            {{Types::tiff, SimulatedThumbnailer::imageData(index, 10, 20 * 1024 * 1024)}})});
        env.scheduler().advance(1);
    }
    auto items = history().items();
    ASSERT_EQ(items.size(), 24u);
    for (int index = 0; index < 3; ++index) {
        EXPECT_TRUE(items[index].payload.as<StashItemPayload::Image>());
    }
    // The oldest image no longer fits; the small texts older than it stay.
    EXPECT_EQ(items[3].title, "copy 25");
    EXPECT_EQ(items.back().title, "copy 5");
}

TEST_F(StashClipboardHistoryTest, PollsFastAfterChangesAndSlowAfterThirtyQuietSeconds) {
    start();
    EXPECT_EQ(nextTick(), (std::pair{0.75, 0.2}));
    env.scheduler().advance(29.5);
    EXPECT_EQ(history().scheduledPollInterval(), 0.75);
    env.scheduler().advance(0.5); // the first tick after the window
    EXPECT_EQ(history().scheduledPollInterval(), 3.0);
    EXPECT_EQ(nextTick(), (std::pair{3.0, 1.0}));

    // A change that gives nothing posts nothing but polls fast again from the next tick.
    general->write(std::vector{pasteboardItem({{Types::string, "   "}})});
    env.scheduler().advance(3);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(history().observedChangeCount(), general->changeCount());
    EXPECT_EQ(nextTick(), (std::pair{0.75, 0.2}));

    // Between changes a tick reads only the change count.
    auto reads = general->itemReadCount();
    env.scheduler().advance(10);
    EXPECT_EQ(general->itemReadCount(), reads);
}

TEST_F(StashClipboardHistoryTest, AnAnnouncingPasteboardIsWaitedForNotPolledWhenQuiet) {
    general->setAnnouncesChanges(true);
    start();
    EXPECT_EQ(nextTick(), (std::pair{0.75, 0.2}));
    env.scheduler().advance(30);
    EXPECT_EQ(history().scheduledPollInterval(), 3.0);
    EXPECT_FALSE(history().hasPollTimer());
    EXPECT_EQ(env.scheduler().pendingMainTaskCount(), 0u); // an idle desktop wakes nobody

    // A copy is taken on its announcement, with no time passing, and polling is fast again.
    bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    general->writeString("announced");
    env.scheduler().runUntilIdle();
    ASSERT_EQ(titles(), std::vector<std::string>{"announced"});
    EXPECT_EQ(history().items()[0].sourceApplication->displayName, "Notes");
    EXPECT_EQ(nextTick(), (std::pair{0.75, 0.2}));
    env.scheduler().advance(30);
    EXPECT_FALSE(history().hasPollTimer());

    // Stopped, it takes nothing; started again, it takes what changed meanwhile and listens.
    history().stopMonitoring();
    general->writeString("while stopped");
    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(), std::vector<std::string>{"announced"});
    history().startMonitoring();
    env.scheduler().advance(30);
    general->writeString("after the restart");
    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"after the restart", "while stopped", "announced"}));
}

TEST_F(StashClipboardHistoryTest, StashOffStopsKeepsAndTakesNothingUntilOnAgain) {
    start();
    bringForward("Finder", "com.apple.finder", "/System/Finder.app");
    copy("kept");
    TarvelloSettings::setStashEnabled(false);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(history().isMonitoring());
    EXPECT_EQ(env.scheduler().pendingMainTaskCount(), 0u);
    EXPECT_EQ(titles(), std::vector<std::string>{"kept"});

    general->write(
        std::vector{pasteboardItem({{Types::fileURL, testing::fileURLString("/x.pdf")}})});
    EXPECT_FALSE(history().pollPasteboard());
    EXPECT_EQ(titles(), std::vector<std::string>{"kept"});

    TarvelloSettings::setStashEnabled(true);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(history().isMonitoring());
    ASSERT_EQ(titles(), (std::vector<std::string>{"x.pdf", "kept"}));
    EXPECT_EQ(history().items()[0].icon->symbolName, "doc");
    EXPECT_EQ(history().items()[0].sourceApplication->displayName, "Finder");
    auto postsAfterCapture = posts;
    history().stopMonitoring();
    history().startMonitoring();
    EXPECT_EQ(posts, postsAfterCapture);
}

TEST_F(StashClipboardHistoryTest, SleepStopsAndWakeCapturesWhatChangedMeanwhile) {
    start();
    history().setRuntimeActive(false);
    EXPECT_FALSE(history().isMonitoring());
    general->writeString("copied while asleep");
    env.scheduler().advance(60);
    EXPECT_TRUE(history().items().empty());
    history().setRuntimeActive(true);
    EXPECT_TRUE(history().isMonitoring());
    EXPECT_EQ(titles(), std::vector<std::string>{"copied while asleep"});

    history().stopCoreRuntime();
    EXPECT_FALSE(history().isMonitoring());
    TarvelloSettings::setStashEnabled(false);
    TarvelloSettings::setStashEnabled(true);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(history().isMonitoring());
}

TEST_F(StashClipboardHistoryTest, DemoModeMonitorsWhateverTheSetting) {
    TarvelloSettings::setStashEnabled(false);
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    start();
    EXPECT_TRUE(history().isMonitoring());
    copy("demo copy");
    EXPECT_EQ(titles(), std::vector<std::string>{"demo copy"});
}

} // namespace
} // namespace tarvello

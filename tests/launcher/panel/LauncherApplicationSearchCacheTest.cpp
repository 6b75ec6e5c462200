#include "launcher/panel/LauncherApplicationSearchCache.h"

#include "PreparationCounter.h"
#include "platform/core/RealScheduler.h"
#include "platform/text/CurrentLocale.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

LauncherApplicationItem application(const std::string& name) {
    return {.name = name,
            .target =
                LauncherApplicationTarget::installedApplication("/nonexistent/" + name + ".app")};
}

using Items = LauncherApplicationSearchCache::Items;
using Names = std::vector<std::string>;

std::vector<std::string> titles(const std::vector<LauncherGridEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.displayTitle());
    return names;
}

TEST(LauncherApplicationSearchCacheTest, AnswersAsTheIndexDoesAndFollowsChangedLists) {
    testing::TestEnvironment env;
    LauncherApplicationSearchCache cache;
    std::vector<LauncherApplicationItem> catalog{application("Mail"), application("Maps"),
                                                 application("Notes")};
    const auto ranked = cache.ranked(catalog);
    std::vector<std::string> expected;
    for (const auto& item : LauncherApplicationIndex::rankedApplications(catalog))
        expected.push_back(LauncherGridEntry::application(item).displayTitle());
    EXPECT_EQ(titles(ranked), expected);
    EXPECT_EQ(ranked.front().selectionKey(),
              LauncherGridEntry::application(*ranked.front().applicationItem()).selectionKey());

    EXPECT_EQ(titles(cache.matching("ma", catalog, {}, 40)),
              (std::vector<std::string>{"Mail", "Maps"}));
    EXPECT_EQ(cache.matching("ma", catalog, {}, 1).size(), 1u);
    catalog[1] = application("Music");
    EXPECT_EQ(titles(cache.matching("m", catalog, {}, 40)),
              (std::vector<std::string>{"Mail", "Music"}))
        << "a new list is prepared again";
    // The index's items join the search; one the catalog has already counts once.
    EXPECT_EQ(titles(cache.matching("ma", catalog, {application("Mail"), application("Maps")}, 40)),
              (std::vector<std::string>{"Mail", "Maps"}));
}

class LauncherApplicationSearchCacheBackgroundTest : public ::testing::Test {
protected:
    platform::TestScheduler& scheduler() { return env.scheduler(); }
    std::size_t pendingPreparations() {
        return scheduler().pendingTaskCount(LauncherApplicationSearchCache::preparationQueue());
    }

    testing::TestEnvironment env;
    testing::ScopedPreparationCounter counter;
    int didPrepare = 0;
    LauncherApplicationSearchCache cache{[this] { ++didPrepare; }};
    const Items catalog{application("Mail"), application("Maps"), application("Notes")};
};

TEST_F(LauncherApplicationSearchCacheBackgroundTest, ListsArePreparedOffTheMainThreadOnce) {
    cache.prepare(catalog, {}, false);
    cache.prepare(catalog, {}, false);
    EXPECT_FALSE(cache.isPrepared(catalog, {}, false));
    EXPECT_EQ(pendingPreparations(), 1u) << "without index items one list serves both queries";
    scheduler().runUntilIdle();
    EXPECT_EQ(didPrepare, 1);
    EXPECT_TRUE(cache.isPrepared(catalog, {}, false));
    EXPECT_TRUE(cache.isPrepared(catalog, {}, true));
    EXPECT_EQ(titles(cache.ranked(catalog)), (Names{"Mail", "Maps", "Notes"}));
    EXPECT_EQ(titles(cache.matching("ma", catalog, {}, 40)), (Names{"Mail", "Maps"}));

    // The index's items make a search's list of their own; the empty query's stays prepared.
    const Items index{application("Maps"), application("Mango")};
    cache.prepare(catalog, index, true);
    EXPECT_TRUE(cache.isPrepared(catalog, index, false));
    EXPECT_FALSE(cache.isPrepared(catalog, index, true));
    scheduler().runUntilIdle();
    EXPECT_EQ(titles(cache.matching("ma", catalog, index, 40)), (Names{"Mail", "Mango", "Maps"}));
    EXPECT_EQ(counter->offMainThread, 2);
    EXPECT_EQ(counter->onMainThread, 0);

    // Names are folded under the locale of their preparation: another locale prepares again.
    platform::ScopedLocaleOverride turkish("tr_TR");
    EXPECT_FALSE(cache.isPrepared(catalog, index, true));
    EXPECT_EQ(titles(cache.matching("not", catalog, index, 40)), Names{"Notes"});
    EXPECT_EQ(counter->onMainThread, 1);
}

TEST_F(LauncherApplicationSearchCacheBackgroundTest, ListsNoLongerAskedForAreDroppedUnprepared) {
    const Items changed{application("Mail"), application("Music")};
    scheduler().hold(LauncherApplicationSearchCache::preparationQueue());
    cache.prepare(catalog, {}, false);
    cache.prepare(changed, {}, false);
    ASSERT_EQ(pendingPreparations(), 2u);
    scheduler().release(LauncherApplicationSearchCache::preparationQueue());
    scheduler().runUntilIdle();
    EXPECT_EQ(counter->offMainThread, 1) << "the first list was dropped before it was prepared";
    EXPECT_EQ(didPrepare, 1);
    EXPECT_TRUE(cache.isPrepared(changed, {}, true));
    EXPECT_EQ(titles(cache.matching("m", changed, {}, 40)), (Names{"Mail", "Music"}));
    EXPECT_EQ(counter->onMainThread, 0);
}

TEST_F(LauncherApplicationSearchCacheBackgroundTest, ASearchNeverWaitsForAPreparationNotStarted) {
    scheduler().hold(LauncherApplicationSearchCache::preparationQueue());
    cache.prepare(catalog, {}, true);
    EXPECT_EQ(titles(cache.matching("no", catalog, {}, 40)), Names{"Notes"});
    EXPECT_EQ(counter->onMainThread, 1) << "prepared by the search itself, as it needs it now";
    scheduler().release(LauncherApplicationSearchCache::preparationQueue());
    scheduler().runUntilIdle();
    EXPECT_EQ(counter->offMainThread, 0) << "its task finds the list taken";
    EXPECT_EQ(didPrepare, 0);
}

TEST_F(LauncherApplicationSearchCacheBackgroundTest, ASearchWaitsForAPreparationUnderWay) {
    counter->backgroundSeconds = 1;
    cache.prepare(catalog, {}, true);
    ASSERT_TRUE(scheduler().runPendingTask(LauncherApplicationSearchCache::preparationQueue()));
    ASSERT_EQ(scheduler().parkedTaskCount(), 1u);
    EXPECT_EQ(titles(cache.matching("ma", catalog, {}, 40)), (Names{"Mail", "Maps"}));
    EXPECT_EQ(counter->offMainThread, 1);
    EXPECT_EQ(counter->onMainThread, 0) << "the search waited instead of preparing again";
}

// On real threads a search meets its list's preparation at any point: not started, under way or
// done. It answers the same every time and prepares each list once.
TEST(LauncherApplicationSearchCacheRealThreadsTest, ASearchMeetsThePreparationAtAnyPoint) {
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installed(scheduler);
    testing::ScopedPreparationCounter counter;
    Items catalog;
    for (int number = 0; number < 200; ++number)
        catalog.push_back(application("Tool " + std::to_string(number)));
    LauncherApplicationSearchCache cache;
    const auto expected = titles(cache.matching("tool 1", catalog, {}, 40));
    ASSERT_EQ(expected.size(), 40u);

    constexpr int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        catalog.back().name = "Zebra " + std::to_string(round); // a list never seen
        cache.prepare(catalog, {}, true);
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 4)));
        EXPECT_EQ(titles(cache.matching("tool 1", catalog, {}, 40)), expected);
    }
    testing::eventually(
        [&] { return counter->onMainThread + counter->offMainThread == rounds + 1; },
        "every list prepared once", [&] { scheduler->runDueMainWork(); });
}

} // namespace
} // namespace tarvello

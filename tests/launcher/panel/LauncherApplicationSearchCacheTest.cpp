#include "launcher/panel/LauncherApplicationSearchCache.h"

#include "PreparationCounter.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "platform/core/RealScheduler.h"
#include "platform/text/CurrentLocale.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

class LauncherApplicationSearchCacheTest : public ::testing::Test {
protected:
    platform::TestScheduler& scheduler() { return env.scheduler(); }
    std::size_t pendingPreparations() {
        return scheduler().pendingTaskCount(LauncherApplicationSearchCache::preparationQueue());
    }
    void prepared(const Items& catalog, const Items& index, bool searching) {
        cache.prepare(catalog, index, searching);
        scheduler().runUntilIdle();
    }

    testing::TestEnvironment env;
    testing::ScopedPreparationCounter counter;
    int didPrepare = 0;
    LauncherApplicationSearchCache cache{[this] { ++didPrepare; }};
    const Items catalog{application("Mail"), application("Maps"), application("Notes")};
};

TEST_F(LauncherApplicationSearchCacheTest, AnswersAsTheIndexDoesAndFollowsChangedLists) {
    prepared(catalog, {}, false);
    const auto ranked = cache.ranked();
    std::vector<std::string> expected;
    for (const auto& item : LauncherApplicationIndex::rankedApplications(catalog))
        expected.push_back(LauncherGridEntry::application(item).displayTitle());
    EXPECT_EQ(titles(ranked), expected);
    EXPECT_EQ(ranked.front().selectionKey(),
              LauncherGridEntry::application(*ranked.front().applicationItem()).selectionKey());
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}));
    EXPECT_EQ(cache.matching("ma", 1).size(), 1u);

    auto changed = catalog;
    changed[1] = application("Music");
    prepared(changed, {}, true);
    EXPECT_EQ(titles(cache.matching("m", 40)), (Names{"Mail", "Music"}));
    // The index's items join the search; one the catalog has already counts once.
    prepared(changed, {application("Mail"), application("Maps")}, true);
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}));
    EXPECT_EQ(titles(cache.ranked()), (Names{"Mail", "Music", "Notes"}));
    // A catalog naming one application twice lists it once beside the index's.
    prepared({application("Mail"), application("Mail"), application("Notes")},
             {application("Maps"), application("Notes")}, true);
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}));
    EXPECT_EQ(titles(cache.matching("no", 40)), (Names{"Notes"}));
}

TEST_F(LauncherApplicationSearchCacheTest, ListsArePreparedOffTheMainThreadOnce) {
    cache.prepare(catalog, {}, false);
    cache.prepare(catalog, {}, false);
    EXPECT_FALSE(cache.isPrepared(false));
    EXPECT_TRUE(cache.ranked().empty()) << "nothing prepared yet: nothing to answer from";
    EXPECT_EQ(pendingPreparations(), 1u) << "without index items one list serves both queries";
    scheduler().runUntilIdle();
    EXPECT_EQ(didPrepare, 1);
    EXPECT_TRUE(cache.isPrepared(false));
    EXPECT_TRUE(cache.isPrepared(true));
    EXPECT_EQ(titles(cache.ranked()), (Names{"Mail", "Maps", "Notes"}));
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}));

    // The index's items make a search's list of their own; the empty query's stays prepared.
    const Items index{application("Maps"), application("Mango")};
    cache.prepare(catalog, index, true);
    EXPECT_TRUE(cache.isPrepared(false));
    EXPECT_FALSE(cache.isPrepared(true));
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}))
        << "answered from the newest prepared list meanwhile";
    scheduler().runUntilIdle();
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Mango", "Maps"}));
    // Equal items arriving again (a copy, not the same vector) start nothing.
    const Items sameIndex = index;
    cache.prepare(Items(catalog), sameIndex, true);
    EXPECT_EQ(pendingPreparations(), 0u);
    EXPECT_EQ(counter->offMainThread, 2);

    // Names are folded under the locale of their preparation: another locale prepares again,
    // off the main thread, while the list of the old one answers.
    platform::ScopedLocaleOverride turkish("tr_TR");
    EXPECT_FALSE(cache.isPrepared(true));
    EXPECT_EQ(titles(cache.matching("not", 40)), Names{"Notes"});
    scheduler().runUntilIdle();
    EXPECT_TRUE(cache.isPrepared(true));
    EXPECT_EQ(counter->offMainThread, 3);
    EXPECT_EQ(counter->onMainThread, 0);
}

TEST_F(LauncherApplicationSearchCacheTest, AnIndexFindingOnlyTheCatalogsApplicationsAddsNoList) {
    prepared(catalog, {application("Maps"), application("Mail")}, true);
    EXPECT_TRUE(cache.isPrepared(false));
    EXPECT_EQ(counter->offMainThread, 1) << "the search's list is the empty query's";
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}));
    EXPECT_EQ(titles(cache.ranked()), (Names{"Mail", "Maps", "Notes"}));

    // Found again by a later index: still the same list.
    prepared(catalog, {application("Notes")}, true);
    EXPECT_EQ(counter->offMainThread, 1);
    // One it adds makes a list of its own.
    prepared(catalog, {application("Notes"), application("Mango")}, true);
    EXPECT_EQ(counter->offMainThread, 2);
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Mango", "Maps"}));
}

TEST_F(LauncherApplicationSearchCacheTest, SharedItemsAreKeptNotCopied) {
    auto shared = std::make_shared<const Items>(catalog);
    cache.prepare(shared, {}, false);
    scheduler().runUntilIdle();
    ASSERT_TRUE(cache.isPrepared(false));
    EXPECT_EQ(titles(cache.ranked()), (Names{"Mail", "Maps", "Notes"}));
    std::weak_ptr<const Items> first = shared;
    shared.reset();
    EXPECT_FALSE(first.expired()) << "the list keeps the catalog's own items, not a copy";

    // Equal items in another vector prepare nothing again, and the first ones are let go as
    // soon as no list answers from them.
    auto equal = std::make_shared<const Items>(catalog);
    cache.prepare(equal, {}, true);
    EXPECT_EQ(pendingPreparations(), 0u);
    EXPECT_TRUE(cache.isPrepared(true));
    EXPECT_EQ(counter->offMainThread, 1);

    auto changed = std::make_shared<Items>(catalog);
    (*changed)[1] = application("Music");
    cache.prepare(changed, {}, true);
    scheduler().runUntilIdle();
    EXPECT_EQ(titles(cache.matching("m", 40)), (Names{"Mail", "Music"}));
    EXPECT_TRUE(first.expired()) << "no list answers from the first items any more";
}

TEST_F(LauncherApplicationSearchCacheTest, ListsNoLongerWantedAreDroppedUnprepared) {
    const Items changed{application("Mail"), application("Music")};
    scheduler().hold(LauncherApplicationSearchCache::preparationQueue());
    cache.prepare(catalog, {}, false);
    cache.prepare(changed, {}, false);
    ASSERT_EQ(pendingPreparations(), 2u);
    scheduler().release(LauncherApplicationSearchCache::preparationQueue());
    scheduler().runUntilIdle();
    EXPECT_EQ(counter->offMainThread, 1) << "the first list was dropped before it was prepared";
    EXPECT_EQ(didPrepare, 1);
    EXPECT_TRUE(cache.isPrepared(true));
    EXPECT_EQ(titles(cache.matching("m", 40)), (Names{"Mail", "Music"}));
    EXPECT_EQ(counter->onMainThread, 0);
}

TEST_F(LauncherApplicationSearchCacheTest, AKeystrokeNeverWaitsForAPreparationUnderWay) {
    prepared(catalog, {}, true);
    counter->backgroundSeconds = 1;
    cache.prepare(catalog, {application("Mango")}, true);
    ASSERT_TRUE(scheduler().runPendingTask(LauncherApplicationSearchCache::preparationQueue()));
    ASSERT_EQ(scheduler().parkedTaskCount(), 1u) << "the preparation is under way";
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Maps"}));
    EXPECT_FALSE(cache.isPrepared(true));
    scheduler().runUntilIdle();
    EXPECT_TRUE(cache.isPrepared(true));
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Mango", "Maps"}));
    EXPECT_EQ(counter->offMainThread, 2);
    EXPECT_EQ(counter->onMainThread, 0);
}

// A new list is taken for both queries when it is ready, and the lists it replaces are freed on
// the preparation queue: neither is left to the next keystroke on the main thread.
TEST_F(LauncherApplicationSearchCacheTest, ANewListReplacesTheOldOnesOffTheKeystroke) {
    prepared(catalog, {}, false);
    EXPECT_EQ(titles(cache.matching("m", 40)), (Names{"Mail", "Maps"}));
    const Items changed{application("Mail"), application("Music")};
    cache.prepare(changed, {}, false);
    const auto& queue = LauncherApplicationSearchCache::preparationQueue();
    ASSERT_TRUE(scheduler().runPendingTask(queue));
    scheduler().hold(queue);
    scheduler().runUntilIdle();
    ASSERT_EQ(didPrepare, 2);
    EXPECT_EQ(scheduler().pendingTaskCount(queue), 2u)
        << "the lists both queries answered from wait there to be freed";
    EXPECT_EQ(titles(cache.matching("m", 40)), (Names{"Mail", "Music"}));
    scheduler().release(queue);
    scheduler().runUntilIdle();
    EXPECT_EQ(titles(cache.ranked()), (Names{"Mail", "Music"}));
    EXPECT_EQ(counter->offMainThread, 2);
}

// The empty query's entries are made with the list, off the main thread, so that taking the
// list is all the main thread does; usage learned in between ranks them again.
TEST_F(LauncherApplicationSearchCacheTest, TheEmptyQueryIsRankedWithItsListUnlessUsageChanged) {
    prepared(catalog, {}, false);
    EXPECT_EQ(titles(cache.ranked()), (Names{"Mail", "Maps", "Notes"}));
    auto changed = catalog;
    changed.push_back(application("Music"));
    prepared(changed, {}, false);
    counter->learn({{"/nonexistent/Notes.app",
                     {.usageCount = 3, .lastUsedAt = platform::Clock::current().now()}}});
    const auto ranked = titles(cache.ranked());
    EXPECT_EQ(ranked, (Names{"Notes", "Mail", "Maps", "Music"}));
    EXPECT_EQ(titles(cache.ranked()), ranked) << "ranked again on demand alike";
    // A search's list with the index's items ranks nothing ahead.
    prepared(changed, {application("Mango")}, true);
    EXPECT_EQ(titles(cache.matching("ma", 40)), (Names{"Mail", "Mango", "Maps"}));
    EXPECT_EQ(counter->onMainThread, 0);
}

// On real threads a keystroke meets a preparation at any point: not started, under way or done.
// It answers from the list prepared before or from the new one, never prepares, and each list
// is prepared once.
TEST(LauncherApplicationSearchCacheRealThreadsTest, AKeystrokeMeetsThePreparationAtAnyPoint) {
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installed(scheduler);
    testing::ScopedPreparationCounter counter;
    Items catalog;
    for (int number = 0; number < 200; ++number)
        catalog.push_back(application("Tool " + std::to_string(number)));
    int didPrepare = 0;
    LauncherApplicationSearchCache cache{[&] { ++didPrepare; }};
    cache.prepare(catalog, {}, true);
    testing::eventually([&] { return cache.isPrepared(true); }, "the first list prepared",
                        [&] { scheduler->runDueMainWork(); });
    const auto expected = titles(cache.matching("tool 1", 40));
    ASSERT_EQ(expected.size(), 40u);

    constexpr int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        catalog.back().name = "Zebra " + std::to_string(round); // a list never seen
        cache.prepare(catalog, {}, true);
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 4)));
        EXPECT_EQ(titles(cache.matching("tool 1", 40)), expected);
    }
    testing::eventually([&] { return cache.isPrepared(true); }, "the last list prepared",
                        [&] { scheduler->runDueMainWork(); });
    EXPECT_EQ(titles(cache.matching("zebra", 40)), Names{"Zebra " + std::to_string(rounds - 1)});
    EXPECT_EQ(counter->onMainThread, 0);
    EXPECT_LE(counter->offMainThread, rounds + 1) << "no list prepared twice";
}

} // namespace
} // namespace tarvello

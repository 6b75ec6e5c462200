#include "launcher/catalog/LauncherApplicationRecentItemsResolver.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using Candidate = LauncherApplicationRecentItemsRanking::Candidate;
using LauncherApplicationRecentItemsRanking::rank;
using platform::Date;

namespace {

LauncherRecentItem document(std::string title, std::optional<double> lastUsed = {}) {
    return {.title = title,
            .url = "/docs/" + title,
            .lastUsedAt = lastUsed ? std::optional(Date{*lastUsed}) : std::nullopt};
}

Candidate candidate(LauncherRecentItem item, bool isDefault, int compatibility, int index,
                    std::string key = {}) {
    if (key.empty()) {
        key = item.url;
    }
    return {std::move(item), isDefault, compatibility, index, std::move(key)};
}

std::vector<std::string> titles(const std::vector<LauncherRecentItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.title);
    }
    return result;
}

TEST(LauncherApplicationRecentItemsRankingTest, DatedFirstThenDefaultRankAndPosition) {
    std::vector<Candidate> candidates{
        candidate(document("undated-default"), true, 0, 0),
        candidate(document("old", 100), false, 2, 1),
        candidate(document("new", 200), false, 3, 2),
        candidate(document("old-default", 100), true, 3, 3),
        candidate(document("old-rank1", 100), false, 1, 4),
        candidate(document("file10", 100), false, 1, 4, "/k/file10"),
        candidate(document("file2", 100), false, 1, 4, "/k/file2"),
    };
    EXPECT_EQ(titles(rank(candidates, 20)),
              (std::vector<std::string>{"new", "old-default", "old-rank1", "file2", "file10", "old",
                                        "undated-default"}));
    EXPECT_EQ(titles(rank(candidates, 2)), (std::vector<std::string>{"new", "old-default"}));
    EXPECT_TRUE(rank(candidates, 0).empty());
    EXPECT_TRUE(rank(candidates, -1).empty());
}

TEST(LauncherApplicationRecentItemsRankingTest, DuplicatesGoBeforeTheCompatibilityFilterAndLimit) {
    const struct {
        bool isDefault;
        int rank;
        bool listed;
    } cases[] = {{true, 4, true}, {false, 4, false}, {false, 3, true}, {true, 3, true}};
    for (const auto& [isDefault, compatibility, listed] : cases) {
        auto items = rank({candidate(document("a"), isDefault, compatibility, 0)}, 5);
        EXPECT_EQ(items.size(), listed ? 1u : 0u) << isDefault << compatibility;
    }
    // The incompatible copy sorts first and takes the document with it; the limit counts shown
    // items only.
    auto items = rank({candidate(document("same", 20), false, 5, 0, "/same"),
                       candidate(document("same-compatible", 10), false, 1, 1, "/same"),
                       candidate(document("b", 5), false, 1, 2)},
                      1);
    EXPECT_EQ(titles(items), std::vector<std::string>{"b"});
}

class LauncherApplicationRecentItemsResolverTest : public ::testing::Test {
protected:
    LauncherApplicationRecentItemsResolverTest() {
        resolver = LauncherApplicationRecentItemsResolver::make(
            queue, [this] { return clock; },
            [this](const LauncherApplicationItem& application,
                   const std::vector<LauncherRecentItem>& source) {
                providerCalls.push_back(application.name);
                std::vector<Candidate> candidates;
                for (std::size_t index = 0; index < source.size(); ++index) {
                    candidates.push_back(
                        candidate(source[index], false, 0, static_cast<int>(index)));
                }
                return candidates;
            });
    }

    // The answers arrive in the slot, in delivery order.
    void request(const LauncherApplicationItem& application, std::vector<std::string>* slot,
                 std::vector<LauncherRecentItem> source = {document("a"), document("b")},
                 int limit = 20) {
        resolver->requestRecentItems(application, std::move(source), limit,
                                     [slot](std::vector<LauncherRecentItem> items) {
                                         *slot = titles(items);
                                         slot->push_back("<delivered>");
                                     });
    }

    TestEnvironment env;
    platform::DispatchQueue queue{"co.morvane.Tarvello.launcher-application-recents.launcher"};
    double clock = 0;
    std::vector<std::string> providerCalls;
    std::shared_ptr<LauncherApplicationRecentItemsResolver> resolver;
    LauncherApplicationItem notes = installedItem("Notes", "/Applications/Notes.app");
    LauncherApplicationItem safari = installedItem("Safari", "/Applications/Safari.app");
    const std::vector<std::string> both{"a", "b", "<delivered>"};
    const std::vector<std::string> none{"<delivered>"};
};

TEST_F(LauncherApplicationRecentItemsResolverTest,
       IdenticalQueuedRequestsShareOneResultAndLaterOnesRecompute) {
    std::vector<std::string> first, second, third;
    env.scheduler().hold(queue);
    request(notes, &first);
    request(notes, &second);
    env.scheduler().release(queue);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(first, both);
    EXPECT_EQ(second, both);
    EXPECT_EQ(providerCalls.size(), 1u);

    request(notes, &third);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(third, both);
    EXPECT_EQ(providerCalls.size(), 2u);
}

TEST_F(LauncherApplicationRecentItemsResolverTest,
       ASupersededRequestGetsAnEmptyListWithoutAskingTheProvider) {
    std::vector<std::string> older, newer;
    env.scheduler().hold(queue);
    request(notes, &older);
    request(safari, &newer);
    env.scheduler().release(queue);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(older, none);
    EXPECT_EQ(newer, both);
    EXPECT_EQ(providerCalls, std::vector<std::string>{"Safari"});
}

TEST_F(LauncherApplicationRecentItemsResolverTest,
       ABundlelessRequestEmptiesItselfAndEveryOlderOne) {
    std::vector<std::string> older, wine;
    env.scheduler().hold(queue);
    request(notes, &older);
    request(wineItem("Game", wineIdentity()), &wine);
    env.scheduler().release(queue);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(older, none);
    EXPECT_EQ(wine, none);
    EXPECT_TRUE(providerCalls.empty());
}

TEST_F(LauncherApplicationRecentItemsResolverTest, The33rdApplicationEvictsTheOldestEntry) {
    std::vector<std::string> answer;
    auto app = [](int index) {
        auto name = "App" + std::to_string(index);
        return installedItem(name, "/Applications/" + name + ".app");
    };
    for (int index : {5, 0, 1, 2, 3, 4}) { // App5 made first, but with the latest clock
        clock = index == 5 ? 100 : index;
        request(app(index), &answer);
        env.scheduler().runUntilIdle();
    }
    for (int index = 6; index < 32; ++index) {
        clock = index;
        request(app(index), &answer);
        env.scheduler().runUntilIdle();
    }
    auto key = [&](int index) {
        return app(index).selectionKey() + "|" + app(index).canonicalPath();
    };
    auto keys = resolver->cachedApplicationKeys();
    EXPECT_EQ(keys.size(), 32u);
    clock = 200;
    request(app(32), &answer);
    env.scheduler().runUntilIdle();
    keys = resolver->cachedApplicationKeys();
    EXPECT_EQ(keys.size(), 32u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key(0)), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key(5)), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key(32)), 1);
}

TEST_F(LauncherApplicationRecentItemsResolverTest, LimitZeroGivesAnEmptyListThroughTheCache) {
    std::vector<std::string> answer;
    request(notes, &answer, {document("a")}, 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(answer, none);
    EXPECT_EQ(providerCalls.size(), 1u);
}

} // namespace

#include "CatalogTestSupport.h"

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "platform/text/CurrentLocale.h"
#include "runtime/DemoReferenceDate.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;

namespace {

constexpr double day = 86400;
const Date now{800000000};

std::vector<std::string> names(const std::vector<LauncherApplicationItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.name);
    }
    return result;
}

class LauncherApplicationRankingTest : public ::testing::Test {
protected:
    TestEnvironment env;
    ScopedUsageProvider provider;
    platform::ScopedLocaleOverride locale{"en_US"};

    LauncherApplicationRankingTest() { env.scheduler().setWallClock(now); }

    LauncherApplicationItem app(const std::string& name) {
        return installedItem(name, "/Applications/" + name + ".app", "com.example." + name);
    }
    void use(const std::string& name, std::int64_t count, std::optional<Date> lastUsed = {}) {
        provider->usage["/Applications/" + name + ".app"] = {count, lastUsed};
    }
    double score(const LauncherApplicationItem& item) {
        return LauncherApplicationIndex::rankingMetrics({item}).at(item.canonicalPath()).score;
    }
};

TEST_F(LauncherApplicationRankingTest, FrequencyGrowsLogarithmicallyUpToItsCap) {
    const std::pair<std::int64_t, double> cases[] = {
        {-3, 0}, {0, 0}, {1, 32}, {3, 64}, {7, 96}, {181, 240}, {500, 240},
    };
    for (auto [count, expected] : cases) {
        use("Notes", count);
        auto metrics = LauncherApplicationIndex::rankingMetrics({app("Notes")});
        const auto& notes = metrics.at("/Applications/Notes.app");
        EXPECT_DOUBLE_EQ(notes.score, expected) << count;
        EXPECT_EQ(notes.usageCount, std::max<std::int64_t>(count, 0));
    }
}

TEST_F(LauncherApplicationRankingTest, DockBonusOnlyForAPinnedApplicationNeverUsed) {
    provider->pinned = {"/Applications/Notes.app"};
    EXPECT_DOUBLE_EQ(score(app("Notes")), 24);
    EXPECT_DOUBLE_EQ(score(app("Mail")), 0);
    use("Notes", 1);
    EXPECT_DOUBLE_EQ(score(app("Notes")), 32);
    use("Notes", 0, now);
    EXPECT_DOUBLE_EQ(score(app("Notes")), 42);
}

TEST_F(LauncherApplicationRankingTest, RecencyAndNoveltyDecayAndFutureDatesAreCapped) {
    const std::pair<double, double> recency[] = {
        {0, 42}, {7 * day, 42 / std::exp(1.0)}, {-30 * day, 42}};
    for (auto [age, expected] : recency) {
        use("Notes", 0, now.addingSeconds(-age));
        EXPECT_NEAR(score(app("Notes")), expected, 1e-9) << age;
    }
    provider->usage.clear();
    const std::pair<double, double> novelty[] = {
        {0, 8}, {14 * day, 8 / std::exp(1.0)}, {-1 * day, 8}};
    for (auto [age, expected] : novelty) {
        auto item = app("Notes");
        item.addedAt = now.addingSeconds(-age);
        EXPECT_NEAR(score(item), expected, 1e-9) << age;
    }
}

TEST_F(LauncherApplicationRankingTest, RunningBonusNeedsTheApplicationToBeShownRunning) {
    using State = LauncherApplicationItem::RunningState;
    const std::pair<State, double> cases[] = {{State::currentSpaceWindow, 56},
                                              {State::otherSpaceWindow, 36},
                                              {State::hidden, 28},
                                              {State::noWindows, 16}};
    for (auto [state, bonus] : cases) {
        EXPECT_DOUBLE_EQ(score(running(app("Notes"), state)), bonus);
    }
    auto unseen = app("Notes");
    unseen.runningState = State::currentSpaceWindow;
    auto metrics = LauncherApplicationIndex::rankingMetrics({unseen});
    EXPECT_DOUBLE_EQ(metrics.at("/Applications/Notes.app").score, 0);
    EXPECT_EQ(metrics.at("/Applications/Notes.app").runningStatePriority, 4);
}

TEST_F(LauncherApplicationRankingTest, MetricsOfItemsSharingAPathComeFromTheLaterItem) {
    EXPECT_TRUE(LauncherApplicationIndex::rankingMetrics({}).empty());
    auto first = app("Notes");
    auto second = running(app("Notes"), LauncherApplicationItem::RunningState::hidden);
    second.addedAt = now;
    auto metrics = LauncherApplicationIndex::rankingMetrics({first, second});
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics.at("/Applications/Notes.app"),
              (LauncherApplicationRankingMetrics{36, 0, std::nullopt, now, 2}));
}

TEST_F(LauncherApplicationRankingTest, BundlelessWineItemsNeverGetLearnedUsage) {
    auto game = running(wineItem("Game", wineIdentity()),
                        LauncherApplicationItem::RunningState::currentSpaceWindow);
    provider->usage[game.canonicalPath()] = {50, now};
    auto metrics = LauncherApplicationIndex::rankingMetrics({game});
    EXPECT_EQ(metrics.at(game.canonicalPath()),
              (LauncherApplicationRankingMetrics{56, 0, std::nullopt, std::nullopt, 0}));
}

TEST_F(LauncherApplicationRankingTest, DemoModeRanksAgainstTheDemoDateAndUsageWithoutDockBonus) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    provider->pinned = {"/Applications/Notes.app", "/Applications/Mail.app"};
    use("Notes", 100);
    auto metrics = LauncherApplicationIndex::rankingMetrics({app("Notes"), app("Mail")});
    auto reference = initDemoReferenceDate();
    // Demo usage: 2 uses now for the first item, 1 use 6 hours ago for the second.
    EXPECT_EQ(metrics.at("/Applications/Notes.app"),
              (LauncherApplicationRankingMetrics{32 * std::log2(3.0) + 42, 2, reference,
                                                 std::nullopt, 4}));
    EXPECT_NEAR(metrics.at("/Applications/Mail.app").score, 32 + 42 * std::exp(-0.25 / 7), 1e-9);
    EXPECT_EQ(provider->usageReads, 0);
}

TEST_F(LauncherApplicationRankingTest, ShownRunningApplicationsComeFirstByLastUse) {
    using State = LauncherApplicationItem::RunningState;
    use("Busy", 500, now.addingSeconds(-3 * day));
    use("Recent", 1, now);
    use("Idle", 0);
    auto items = std::vector{running(app("Busy"), State::currentSpaceWindow),
                             running(app("Recent"), State::noWindows), app("Heavy")};
    use("Heavy", 1000, now);
    auto hiddenOnly = app("Idle");
    hiddenOnly.runningState = State::hidden; // no Dock tile, no window: ranks as not running
    items.push_back(hiddenOnly);
    auto metrics = LauncherApplicationIndex::rankingMetrics(items);
    EXPECT_EQ(names(LauncherApplicationIndex::sortedByRank(items, metrics)),
              (std::vector<std::string>{"Recent", "Busy", "Heavy", "Idle"}));
}

TEST_F(LauncherApplicationRankingTest, TieBreaksOfApplicationsNotRunning) {
    using Metrics = LauncherApplicationRankingMetrics;
    auto a = app("Alpha");
    auto b = app("Beta");
    struct Case {
        const char* what;
        Metrics alpha;
        Metrics beta;
        bool alphaFirst;
    };
    const Case cases[] = {
        {"higher score", {10, 0, {}, {}, 4}, {11, 0, {}, {}, 4}, false},
        {"later use", {10, 0, Date{5}, {}, 4}, {10, 0, Date{4}, {}, 4}, true},
        {"missing use counts as zero", {10, 0, Date{-5}, {}, 4}, {10, 0, {}, {}, 4}, false},
        {"more uses", {10, 1, {}, {}, 4}, {10, 2, {}, {}, 4}, false},
        {"more present", {10, 0, {}, {}, 3}, {10, 0, {}, {}, 4}, true},
        {"added later", {10, 0, {}, Date{1}, 4}, {10, 0, {}, Date{2}, 4}, false},
        {"name", {10, 0, {}, {}, 4}, {10, 0, {}, {}, 4}, true},
    };
    for (const auto& c : cases) {
        LauncherApplicationRankingMetricsMap metrics{{a.canonicalPath(), c.alpha},
                                                     {b.canonicalPath(), c.beta}};
        EXPECT_EQ(LauncherApplicationIndex::isRankedBefore(a, b, metrics), c.alphaFirst) << c.what;
        EXPECT_EQ(LauncherApplicationIndex::isRankedBefore(b, a, metrics), !c.alphaFirst) << c.what;
    }
    // Without metrics: the item's own added date and presence decide.
    auto older = app("Zeta");
    older.addedAt = Date{1};
    EXPECT_TRUE(LauncherApplicationIndex::isRankedBefore(older, a, {}));
}

TEST_F(LauncherApplicationRankingTest, EqualNamesFallBackToSelectionKeysAndDuplicatesGo) {
    auto byBundle = installedItem("notes", "/Applications/Notes.app", "com.apple.Notes");
    auto byPath = installedItem("NOTES", "/Other/Notes.app");
    auto duplicate = installedItem("Notes", "/Elsewhere/Notes.app", "com.apple.Notes");
    auto items = std::vector{byPath, duplicate, byBundle};
    auto metrics = LauncherApplicationIndex::rankingMetrics(items);
    EXPECT_TRUE(LauncherApplicationIndex::isRankedBefore(byBundle, byPath, metrics));
    EXPECT_FALSE(LauncherApplicationIndex::isRankedBefore(byBundle, duplicate, metrics));
    EXPECT_FALSE(LauncherApplicationIndex::isRankedBefore(duplicate, byBundle, metrics));

    auto sorted = LauncherApplicationIndex::sortedByRank(items, metrics);
    EXPECT_EQ(sorted, (std::vector{duplicate, byBundle, byPath}));
    EXPECT_EQ(LauncherApplicationIndex::uniqueItemsByIdentity(sorted),
              (std::vector{duplicate, byPath}));
    EXPECT_EQ(LauncherApplicationIndex::rankedApplications(items),
              (std::vector{duplicate, byPath}));
}

TEST_F(LauncherApplicationRankingTest, SearchOrdersByTierThenCompactnessThenRank) {
    use("Terminal", 500, now);
    use("Maps", 500, now);
    auto items = std::vector{app("Terminal"), app("Mail"),  app("Maps"),     app("Music"),
                             app("Mal"),      app("Gmail"), app("Memo Pad"), app("Calendar")};
    EXPECT_TRUE(LauncherApplicationIndex::searchApplications("mal", {}).empty());
    // The heavily used Maps and Terminal win only within their tier.
    EXPECT_EQ(names(LauncherApplicationIndex::searchApplications("mal", items)),
              (std::vector<std::string>{"Mal", "Mail", "Gmail", "Terminal"}));
    // Subsequences: Memo Pad (0.3 + 0.7 * 2/6) before Terminal (0.3/4 + 0.7 * 2/4).
    EXPECT_EQ(names(LauncherApplicationIndex::searchApplications("ma", items)),
              (std::vector<std::string>{"Maps", "Mail", "Mal", "Gmail", "Memo Pad", "Terminal"}));

    // An exact name beats a much-used prefix.
    use("Mailbox", 500, now);
    items.push_back(app("Mailbox"));
    EXPECT_EQ(names(LauncherApplicationIndex::searchApplications("MAIL", items)),
              (std::vector<std::string>{"Mail", "Mailbox", "Gmail"}));

    auto metrics = LauncherApplicationIndex::rankingMetrics(items);
    EXPECT_EQ(LauncherApplicationIndex::searchApplications("", items),
              LauncherApplicationIndex::sortedByRank(items, metrics));
}

} // namespace

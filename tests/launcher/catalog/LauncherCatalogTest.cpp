#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "launcher/catalog/LauncherFileSearch.h"
#include "platform/core/Clock.h"
#include "platform/fs/Paths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

// Answers every build with a numbered snapshot and records what was asked, and when.
class RecordingSources final : public LauncherCatalogSources {
public:
    explicit RecordingSources(TestEnvironment& env) : env_(env) {}

    std::vector<LauncherRunningApplication> runningApplications() override {
        ++runningReads;
        return running;
    }
    std::vector<std::string> quickRecentDocumentURLs() override { return {"/docs/quick.txt"}; }
    std::vector<LauncherMetadataRecentDocument> metadataRecentDocuments() override {
        metadataSearchUptimes.push_back(platform::Clock::current().uptime());
        return {{"/docs/found.txt", platform::Date{1}}};
    }
    std::vector<LauncherRecentItem>
    makeRecentItems(const LauncherRecentItemSources& sources) override {
        std::vector<LauncherRecentItem> items;
        for (const auto& url : sources.urls) {
            items.push_back({.title = url, .url = url});
        }
        return items;
    }
    LauncherSnapshot buildSnapshot(const std::vector<LauncherRunningApplication>&,
                                   const LauncherRecentItemSources& sources) override {
        ++builds;
        std::vector<LauncherApplicationItem> applications = installed;
        applications.push_back(
            installedItem("Build" + std::to_string(builds),
                          "/Applications/Build" + std::to_string(builds) + ".app"));
        return {applications, makeRecentItems(sources)};
    }

    TestEnvironment& env_;
    std::vector<LauncherRunningApplication> running;
    std::vector<LauncherApplicationItem> installed;
    int runningReads = 0;
    int builds = 0;
    std::vector<double> metadataSearchUptimes;
};

struct Answer {
    std::string build; // the name of the snapshot's built application
    std::vector<std::string> recent;
};

class LauncherCatalogTest : public ::testing::Test {
protected:
    LauncherCatalogTest() {
        catalog = LauncherCatalog::make({sources,
                                         {[this](const auto& items, bool force) {
                                              prunes.push_back({items.size(), force});
                                          },
                                          {}},
                                         {}});
    }

    LauncherCatalog::Completion recorder(std::vector<Answer>* answers) {
        return [answers](const LauncherSnapshot& snapshot) {
            Answer answer;
            for (const auto& item : snapshot.applications) {
                if (item.name.starts_with("Build")) {
                    answer.build = item.name;
                }
            }
            for (const auto& item : snapshot.recentItems) {
                answer.recent.push_back(item.url);
            }
            answers->push_back(answer);
        };
    }
    std::vector<std::string> builds(const std::vector<Answer>& answers) {
        std::vector<std::string> names;
        for (const auto& answer : answers) {
            names.push_back(answer.build);
        }
        return names;
    }
    void settle() { env.scheduler().runUntilIdle(); }

    TestEnvironment env;
    std::shared_ptr<RecordingSources> sources = std::make_shared<RecordingSources>(env);
    std::vector<std::pair<std::size_t, bool>> prunes;
    std::shared_ptr<LauncherCatalog> catalog;
};

TEST_F(LauncherCatalogTest, RequestsDuringARefreshShareItAndTheCacheServesFor30Seconds) {
    std::vector<Answer> answers;
    catalog->requestSnapshot(false, false, recorder(&answers));
    catalog->requestSnapshot(false, false, recorder(&answers));
    EXPECT_TRUE(answers.empty()) << "never answered inside the call";
    settle();
    EXPECT_EQ(builds(answers), (std::vector<std::string>{"Build1", "Build1"}));
    EXPECT_EQ(sources->builds, 1);

    env.scheduler().advance(29);
    catalog->requestSnapshot(false, false, recorder(&answers));
    settle();
    EXPECT_EQ(sources->builds, 1) << "re-merged from the cache";
    env.scheduler().advance(1); // 30 s after the refresh: the re-merge did not extend it
    catalog->requestSnapshot(false, false, recorder(&answers));
    settle();
    EXPECT_EQ(sources->builds, 2);

    env.scheduler().jumpWallClock(-3600); // a clock set back counts as fresh
    catalog->requestSnapshot(false, false, recorder(&answers));
    settle();
    EXPECT_EQ(sources->builds, 2);
    catalog->requestSnapshot(true, false, recorder(&answers));
    settle();
    EXPECT_EQ(sources->builds, 3);
    EXPECT_TRUE(sources->metadataSearchUptimes.empty());
}

TEST_F(LauncherCatalogTest, ARequestForRecentItemsDuringAPlainRefreshWaitsForTheNextOne) {
    std::vector<Answer> plain, recent;
    catalog->requestSnapshot(false, false, recorder(&plain));
    catalog->requestSnapshot(false, true, recorder(&recent));
    settle();
    EXPECT_EQ(builds(plain), std::vector<std::string>{"Build1"});
    ASSERT_GE(recent.size(), 1u);
    EXPECT_EQ(recent.front().build, "Build2");
    EXPECT_EQ(recent.front().recent, std::vector<std::string>{"/docs/quick.txt"});
    // The metadata search follows the refresh that carried recent items and answers again.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent.back().recent,
              (std::vector<std::string>{"/docs/quick.txt", "/docs/found.txt"}));
}

TEST_F(LauncherCatalogTest, AFreshCacheAnswersQuicklyThenOnceMoreAfterADueSearch) {
    std::vector<Answer> answers;
    catalog->requestSnapshot(false, true, recorder(&answers));
    settle();
    ASSERT_EQ(answers.size(), 2u);

    answers.clear();
    env.scheduler().advance(10);
    catalog->requestSnapshot(false, true, recorder(&answers));
    settle();
    // The search ran 10 s ago: only the quick rebuild, from the cached documents.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].recent, (std::vector<std::string>{"/docs/quick.txt", "/docs/found.txt"}));
    EXPECT_EQ(sources->metadataSearchUptimes.size(), 1u);

    answers.clear();
    env.scheduler().advance(20); // the search is 30 s old, the snapshot 20 s
    catalog->requestSnapshot(false, true, recorder(&answers));
    settle();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(sources->metadataSearchUptimes.size(), 2u);
    EXPECT_EQ(sources->builds, 3) << "two searches, one refresh; the quick rebuilds build nothing";
}

TEST_F(LauncherCatalogTest, TheSearchWaitsFor0Point8SecondsAfterTheLastInvalidation) {
    std::vector<Answer> answers;
    catalog->requestSnapshot(false, true, recorder(&answers));
    settle();
    auto start = platform::Clock::current().uptime();

    catalog->invalidateRecentItems();
    env.scheduler().advance(0.5);
    catalog->requestSnapshot(false, true, recorder(&answers));
    env.scheduler().advance(0.2);
    catalog->invalidateRecentItems(); // pushes the start to 0.8 s after this one
    env.scheduler().advance(0.7);
    EXPECT_EQ(sources->metadataSearchUptimes.size(), 1u);
    env.scheduler().advance(0.11);
    settle();
    ASSERT_EQ(sources->metadataSearchUptimes.size(), 2u);
    EXPECT_NEAR(sources->metadataSearchUptimes.back() - start, 1.5, 1e-3);

    // A forced request ends a waiting start at once.
    catalog->invalidateRecentItems();
    catalog->requestSnapshot(false, true, recorder(&answers));
    env.scheduler().advance(0.1);
    catalog->requestSnapshot(true, true, recorder(&answers));
    settle();
    EXPECT_NEAR(sources->metadataSearchUptimes.back() - start, 1.61, 1e-3);
    env.scheduler().advance(2);
    EXPECT_EQ(sources->metadataSearchUptimes.size(), 3u)
        << "the waiting search became the forced one";
}

TEST_F(LauncherCatalogTest, UsageIsPrunedFiveSecondsAfterTheFirstRefreshOncePerWeek) {
    std::vector<Answer> answers;
    catalog->requestSnapshot(false, false, recorder(&answers));
    settle();
    env.scheduler().advance(4.9);
    EXPECT_TRUE(prunes.empty());
    env.scheduler().advance(0.1);
    EXPECT_EQ(prunes, (std::vector<std::pair<std::size_t, bool>>{{1, false}}));

    env.scheduler().advance(30);
    catalog->requestSnapshot(false, false, recorder(&answers));
    settle();
    env.scheduler().advance(6);
    EXPECT_EQ(prunes.size(), 1u);
    env.scheduler().advance(LauncherCatalog::pruneInterval);
    catalog->requestSnapshot(false, false, recorder(&answers));
    settle();
    env.scheduler().advance(6);
    EXPECT_EQ(prunes.size(), 2u);
}

TEST_F(LauncherCatalogTest, DemoModeAnswersTheDemoSnapshotAndReadsNothing) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    std::vector<LauncherSnapshot> answers;
    catalog->requestSnapshot(
        true, true, [&](const LauncherSnapshot& snapshot) { answers.push_back(snapshot); });
    EXPECT_TRUE(answers.empty());
    settle();
    env.scheduler().advance(10);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], makeDemoApplicationFixtures(std::nullopt));
    EXPECT_EQ(sources->runningReads, 0);
    EXPECT_EQ(sources->builds, 0);
    EXPECT_TRUE(prunes.empty());
}

TEST_F(LauncherCatalogTest, BundlelessApplicationsAloneAreNeverPruned) {
    class WineOnly final : public LauncherCatalogSources {
    public:
        std::vector<LauncherRunningApplication> runningApplications() override { return {}; }
        std::vector<std::string> quickRecentDocumentURLs() override { return {}; }
        std::vector<LauncherMetadataRecentDocument> metadataRecentDocuments() override {
            return {};
        }
        std::vector<LauncherRecentItem> makeRecentItems(const LauncherRecentItemSources&) override {
            return {};
        }
        LauncherSnapshot buildSnapshot(const std::vector<LauncherRunningApplication>&,
                                       const LauncherRecentItemSources&) override {
            return {{wineItem("Game", wineIdentity())}, {}};
        }
    };
    std::vector<std::string> calls;
    auto wine =
        LauncherCatalog::make({std::make_shared<WineOnly>(),
                               {[&](const auto&, bool) { calls.push_back("prune"); },
                                [&](const auto&, const auto&) { calls.push_back("after import"); }},
                               {}});
    wine->requestSnapshot(false, false, [](const LauncherSnapshot&) {});
    wine->pruneApplicationUsageAfterImport({"bundle:a"});
    settle();
    env.scheduler().advance(10);
    EXPECT_TRUE(calls.empty());

    catalog->pruneApplicationUsageAfterImport({"bundle:a"});
    settle();
    EXPECT_EQ(prunes.size(), 0u);
}

TEST(LauncherRecentItemSourcesTest, QuickURLsComeFirstAndTheLaterDocumentDateWins) {
    auto documents = metadataDocumentsByPath({{"/d/a.txt", platform::Date{10}},
                                              {"/d/./a.txt", platform::Date{20}},
                                              {"/d/b.txt", platform::Date{5}},
                                              {"/d/b.txt", platform::Date{1}}});
    EXPECT_EQ(documents.at("/d/a.txt").date, platform::Date{20});
    EXPECT_EQ(documents.at("/d/b.txt").date, platform::Date{5});

    auto sources = recentItemSources({"/q/one", "/d/b.txt", "/q//one"}, documents);
    EXPECT_EQ(sources.urls, (std::vector<std::string>{"/q/one", "/d/b.txt", "/d/a.txt"}));
    EXPECT_EQ(sources.recentOrder, (std::map<std::string, int>{{"/q/one", 0}, {"/d/b.txt", 1}}));
}

TEST(LauncherCatalogOwnBundleTest, TheProgramIsKnownByItsFolderOrItsIdentifier) {
    EXPECT_TRUE(isOwnApplicationBundle("/Applications/Other.app", "co.morvane.Tarvello"));
    EXPECT_FALSE(isOwnApplicationBundle("/Applications/Other.app", "org.example.other"));
    EXPECT_FALSE(isOwnApplicationBundle("/Applications/Other.app", std::nullopt));
    EXPECT_TRUE(isOwnApplicationBundle(
        platform::deletingLastPathComponent(LauncherFileSearch::ownBundlePath()), std::nullopt));
}

} // namespace

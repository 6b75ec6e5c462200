#include "launcher/catalog/LauncherFileSearchRanking.h"
#include "launcher/catalog/LauncherFileSearch.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

namespace fs = LauncherFileSearch;
using platform::Date;

constexpr double day = 86400;
const Date now{800000000};

LauncherRecentItem item(std::string title, std::string url, std::optional<Date> lastUsedAt = {},
                        std::optional<Date> modifiedAt = {}) {
    return {std::move(title), std::move(url), LauncherRecentItem::Kind::file, lastUsedAt,
            modifiedAt};
}

std::vector<std::string> urlsOf(const std::vector<LauncherRecentItem>& items) {
    std::vector<std::string> urls;
    for (const auto& entry : items) {
        urls.push_back(entry.url);
    }
    return urls;
}

int tierOf(std::string_view title, std::string_view query) {
    auto compact = platform::foldedForSearch(query);
    std::erase(compact, ' ');
    return fs::nameMatchTier(platform::foldedForSearch(title), compact,
                             fs::normalizedQueryTerms(query));
}

class LauncherFileSearchRankingTest : public ::testing::Test {
protected:
    platform::ScopedLocaleOverride locale_{"en_US"};
};

TEST_F(LauncherFileSearchRankingTest, NameTiers) {
    struct Case {
        const char* title;
        const char* query;
        int tier;
    };
    for (const auto& c : std::vector<Case>{
             {"Annual Report.pdf", "ann", 1},
             {"Annual Report.pdf", "rep", 1},
             {"Annual Report.pdf", "port", 3},
             {"Annual Report.pdf", "annual report", 3},
             {"Annual Report.pdf", "annual report.pdf", 3},
             {"Annual Report.pdf", "an xyz", 4},
             {"Annual Report.pdf", "pdf", 1},
             {"Notes.txt", "notes.txt", 0},
             {"Résumé-2024.pages", "resume", 1},
             {"Résumé-2024.pages", "2024", 1},
             {"Re\u0301sume\u0301", "RÉSUMÉ", 0}, // canonically equivalent after folding
             {"draft_v2.txt", "v2", 1},           // "_" separates words
             {"abc", "\t", 4},
         }) {
        EXPECT_EQ(tierOf(c.title, c.query), c.tier) << c.title << " / " << c.query;
    }
    EXPECT_EQ(fs::nameMatchTier("abc", "zz", {}), 4);
}

TEST_F(LauncherFileSearchRankingTest, SpacesOnlyQueryKeepsItemsAsTheyAre) {
    const std::vector<LauncherRecentItem> items = {item("b", "/x/b"), item("a", "/x/a"),
                                                   item("b again", "/x/./b")};
    EXPECT_EQ(fs::rankedResults(items, "   "), items);
    EXPECT_EQ(fs::rankedResults(items, ""), items);
}

TEST_F(LauncherFileSearchRankingTest, FirstOccurrenceOfAPathWins) {
    const auto ranked = fs::rankedResults(
        {item("other.txt", "/a/./b.txt"), item("b.txt", "/a/b.txt", now)}, "b.txt");
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].title, "other.txt");
}

TEST_F(LauncherFileSearchRankingTest, MatchesFirstThenRecencyThenTier) {
    const std::vector<LauncherRecentItem> items = {
        item("zzz", "/unmatched-recent", now.addingSeconds(-60)),
        item("report draft", "/tier1-last-week", now.addingSeconds(-7 * day)),
        item("my report", "/tier3-yesterday", now.addingSeconds(-day)),
        item("report", "/tier0-never"),
        item("the report", "/tier1-never"),
        item("old report", "/tier1-never-modified", std::nullopt, now),
    };
    EXPECT_EQ(
        urlsOf(fs::rankedResults(items, "rep")),
        (std::vector<std::string>{"/tier3-yesterday", "/tier1-last-week", "/tier1-never-modified",
                                  "/tier0-never", "/tier1-never", "/unmatched-recent"}));
}

TEST_F(LauncherFileSearchRankingTest, DepthThenTitleThenInputOrder) {
    const std::vector<LauncherRecentItem> items = {
        item("a.txt", "/Docs/old/a.txt"), item("file10", "/Docs/file10"),
        item("a.txt", "/Docs/a.txt"),     item("file2", "/Docs/file2"),
        item("FILE2", "/Other/file2"),
    };
    EXPECT_EQ(urlsOf(fs::rankedResults(items, "a.txt")),
              (std::vector<std::string>{"/Docs/a.txt", "/Docs/old/a.txt", "/Docs/file2",
                                        "/Other/file2", "/Docs/file10"}));
    EXPECT_EQ(urlsOf(fs::rankedResults(items, "file")),
              (std::vector<std::string>{"/Docs/file2", "/Other/file2", "/Docs/file10",
                                        "/Docs/a.txt", "/Docs/old/a.txt"}));
}

} // namespace
} // namespace tarvello

#include "CatalogTestSupport.h"

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "platform/fs/FileSystemCalls.h"
#include "platform/fs/Paths.h"
#include "platform/text/CurrentLocale.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;

namespace {

const Date now{800000000};

std::vector<std::string> names(const std::vector<const LauncherApplicationItem*>& items) {
    std::vector<std::string> result;
    for (const auto* item : items) {
        result.push_back(item->name);
    }
    return result;
}

std::vector<std::string> names(const std::vector<LauncherApplicationItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.name);
    }
    return result;
}

class LauncherApplicationSearchTest : public ::testing::Test {
protected:
    TestEnvironment env;
    ScopedUsageProvider provider;
    platform::ScopedLocaleOverride locale{"en_US"};
    TemporaryFolder folder;
    std::vector<LauncherApplicationItem> items;

    LauncherApplicationSearchTest() {
        env.scheduler().setWallClock(now);
        const char* const catalog[] = {
            "Safari",
            "Sublime Text",
            "System Settings",
            "Notes",
            "Music",
            "Visual Studio Code",
            "Slack",
            "Stickies",
            "Preview",
            "Screenshot",
            "\u0141\u00f3d\u017a Maps",
            "Sa\u0301fari Beta",
            "Terminal",
            "Steam",
            "Script Editor",
        };
        int index = 0;
        for (const char* name : catalog) {
            auto path = folder.makeFolder("Applications/" + std::to_string(index) + ".app");
            auto item = installedItem(name, path, "com.example." + std::to_string(index));
            item.addedAt = now.addingSeconds(-3600.0 * index);
            if (index % 4 == 0) {
                provider->usage[path] = {index + 1, now.addingSeconds(-600.0 * index)};
            }
            items.push_back(std::move(item));
            ++index;
        }
    }
};

TEST_F(LauncherApplicationSearchTest, TypingNarrowsThePreviousMatchesToTheSameResults) {
    LauncherApplicationSearch typing(LauncherPreparedApplications::prepare(items));
    for (const char* query : {"s", "sa", "saf", "s", "st", "ste", "", "l", "lo", "lodz", "x"}) {
        EXPECT_EQ(names(typing.search(query)),
                  names(LauncherApplicationIndex::searchApplications(query, items)))
            << query;
    }
}

TEST_F(LauncherApplicationSearchTest, AQueryUnderAnotherLocaleMatchesEveryNameItHolds) {
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    platform::ScopedLocaleOverride other{"de_DE"};
    // "sq" and "jo" hold bytes no name holds.
    for (const char* query : {"st", "sq", "jo", "ma"}) {
        EXPECT_EQ(names(search.search(query)),
                  names(LauncherApplicationIndex::searchApplications(query, items)))
            << query;
    }
}

TEST_F(LauncherApplicationSearchTest, ALimitKeepsTheBestInTheFullOrder) {
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (const char* query : {"s", "e", "t", ""}) {
        auto all = names(search.search(query));
        for (std::size_t limit : {0u, 1u, 3u, 7u, 40u}) {
            auto best = names(search.search(query, limit));
            all.resize(std::min(all.size(), limit));
            EXPECT_EQ(best, all) << query << " " << limit;
            all = names(search.search(query));
        }
    }
}

// A long list is prepared in parallel and folds each distinct name once; it answers as a list
// prepared item by item does, every item in its own place.
TEST_F(LauncherApplicationSearchTest, ALongListPreparedInPartsAnswersTheSame) {
    std::vector<LauncherApplicationItem> many;
    for (int copy = 0; copy < 300; ++copy) {
        for (const auto& item : items) {
            auto path = "/nonexistent/" + std::to_string(many.size()) + ".app";
            auto another =
                installedItem(copy % 2 ? item.name : item.name + " " + std::to_string(copy), path,
                              "com.example.many" + std::to_string(many.size()));
            another.addedAt = now.addingSeconds(-1.0 * static_cast<double>(many.size()));
            many.push_back(std::move(another));
        }
    }
    auto list = LauncherPreparedApplications::prepare(many);
    ASSERT_EQ(list->entries().size(), many.size());
    for (std::size_t index = 0; index < many.size(); index += 997) {
        EXPECT_EQ(list->selectionKey(static_cast<std::uint32_t>(index)), many[index].selectionKey())
            << index;
    }
    LauncherApplicationSearch search(list);
    for (const char* query : {"s", "sa", "lodz", "notes 3", "vsc", "x"}) {
        auto expected = names(LauncherApplicationIndex::searchApplications(query, many));
        expected.resize(std::min<std::size_t>(expected.size(), 40));
        EXPECT_EQ(names(search.search(query, 40)), expected) << query;
    }
    // Thousands of names start with "s": its prepared matches hold those alone, and a search
    // wanting more than they are finds the rest the longer way.
    const auto all = names(LauncherApplicationIndex::searchApplications("s", many));
    for (std::size_t limit : {std::size_t{40}, std::size_t{2800}, all.size()}) {
        auto expected = all;
        expected.resize(std::min(expected.size(), limit));
        EXPECT_EQ(names(search.search("s", limit)), expected) << limit;
    }
}

TEST_F(LauncherApplicationSearchTest, AKeystrokeTouchesNoFileAndResultsPointIntoTheList) {
    auto list = LauncherPreparedApplications::prepare(items);
    LauncherApplicationSearch search(list);
    search.search("");
    auto reads = provider->usageReads;
    provider->usage.clear();
    auto calls = platform::fileSystemCallCount();
    for (const char* query : {"s", "st", "ste", "stea", "steam", "x", "sublime"}) {
        auto found = search.search(query, 40);
        for (const auto* item : found) {
            EXPECT_GE(item, list->items().data());
            EXPECT_LT(item, list->items().data() + list->items().size());
        }
    }
    EXPECT_EQ(platform::fileSystemCallCount(), calls);
    // The fake hands out a new table on every read, as after a change: the search took it.
    EXPECT_GT(provider->usageReads, reads);
    EXPECT_EQ(names(search.search("s", 1)), std::vector<std::string>{"Safari"});
}

TEST_F(LauncherApplicationSearchTest, UsageUnderEveryKeyOfAnApplicationCountsTogether) {
    auto steam = *items[13].installedApplicationURL();
    auto stickies = *items[7].installedApplicationURL();
    provider->moreUsageKeys[steam] = {"/Old Applications/Steam.app", "bundle:steam"};
    provider->moreUsageKeys[stickies] = {"/Old Applications/Stickies.app"};
    provider->usage["/Old Applications/Steam.app"] = {30, now.addingSeconds(-86400)};
    provider->usage["bundle:steam"] = {30, now.addingSeconds(-60)};
    provider->usage["/Old Applications/Stickies.app"] = {50, now.addingSeconds(-7200)};
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    // Steam's 60 uses, the latest a minute ago, beat Stickies' 50.
    EXPECT_EQ(names(search.search("st", 2)), (std::vector<std::string>{"Steam", "Stickies"}));
    // A negative count counts as none.
    provider->usage["bundle:steam"] = {-5, std::nullopt};
    provider->usage.erase("/Old Applications/Steam.app");
    EXPECT_EQ(names(search.search("st", 2)), (std::vector<std::string>{"Stickies", "Steam"}));
}

// Most paths are kept as the items hold them; one reached through a link is kept resolved, and
// its usage, stored under the resolved path, still counts.
TEST_F(LauncherApplicationSearchTest, APathThroughALinkIsKeptResolved) {
    auto real = platform::canonicalPath(folder.makeFolder("Real/Linked.app"));
    std::filesystem::create_directory_symlink(folder.path() + "/Real", folder.path() + "/Link");
    items.push_back(installedItem("Steam Link", folder.path() + "/Link/Linked.app"));
    provider->usage.clear();
    provider->usage[real] = {900, now};
    auto list = LauncherPreparedApplications::prepare(items);
    for (std::uint32_t entry = 0; entry < items.size(); ++entry) {
        EXPECT_EQ(list->canonicalPath(entry), items[entry].canonicalPath()) << entry;
        EXPECT_EQ(list->selectionKey(entry), items[entry].selectionKey()) << entry;
    }
    EXPECT_EQ(list->canonicalPath(static_cast<std::uint32_t>(items.size() - 1)), real);
    LauncherApplicationSearch search(list);
    EXPECT_EQ(names(search.search("st", 1)), std::vector<std::string>{"Steam Link"});
    auto metrics = search.rankingMetrics();
    EXPECT_EQ(metrics.at(real).usageCount, 900);
}

TEST_F(LauncherApplicationSearchTest, UsageChangesReachTheNextSearch) {
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    EXPECT_EQ(names(search.search("st", 1)), std::vector<std::string>{"Stickies"}); // newer
    provider->usage[*items[13].installedApplicationURL()] = {500, now};
    EXPECT_EQ(names(search.search("st", 1)), std::vector<std::string>{"Steam"});
}

} // namespace

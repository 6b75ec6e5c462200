#include "launcher/panel/LauncherApplicationSearchCache.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

LauncherApplicationItem application(const std::string& name) {
    return {.name = name,
            .target =
                LauncherApplicationTarget::installedApplication("/nonexistent/" + name + ".app")};
}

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

} // namespace
} // namespace tarvello

#include "launcher/files/LauncherMetadataQuery.h"

#include "LauncherFilesFixture.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Failure = platform::SimulatedMetadataIndex::Failure;

class LauncherMetadataQueryTest : public testing::LauncherFilesTest {
protected:
    // Ten items used on days 0 to 9, added in reverse so the index sorts them.
    void addTenItems() {
        for (int day = 9; day >= 0; --day) {
            index->addItem({.path = "/d/file" + std::to_string(day) + ".txt",
                            .displayName = "file " + std::to_string(day),
                            .lastUsedDate = platform::Date{86400.0 * day}});
        }
    }
    std::vector<std::string> names(const std::vector<LauncherFileSearch::RawCandidate>& found) {
        std::vector<std::string> result;
        for (const auto& candidate : found) {
            result.push_back(candidate.displayName);
        }
        return result;
    }
    static constexpr const char* anyName = R"(kMDItemDisplayName = "file*"cdw)";
};

TEST_F(LauncherMetadataQueryTest, TakesTheNewestTailOrTheHead) {
    addTenItems();
    index->addItem({.path = "/d/zz.txt", .displayName = "file undated"});
    EXPECT_THAT(names(launcherSpotlightCandidates(anyName, {"/d"}, true, 3)),
                ElementsAre("file 7", "file 8", "file 9"));
    EXPECT_THAT(names(launcherSpotlightCandidates(anyName, {"/d"}, false, 3)),
                ElementsAre("file 0", "file 1", "file 2"));
    // Undated items count as the oldest.
    EXPECT_EQ(names(launcherSpotlightCandidates(anyName, {"/d/"}, true, 11)).front(),
              "file undated");
    EXPECT_EQ(launcherSpotlightCandidates(anyName, {"/d"}, false, 50).size(), 11u);
    EXPECT_THAT(launcherSpotlightCandidates(anyName, {"/d"}, false, 0), IsEmpty());
    EXPECT_THAT(launcherSpotlightCandidates(anyName, {"/elsewhere"}, false, 5), IsEmpty());

    const auto queries = index->queries();
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries[0].sortAttribute, "kMDItemLastUsedDate");
    EXPECT_EQ(queries[1].sortAttribute, std::nullopt);
    EXPECT_THAT(queries[0].scope, ElementsAre("/d"));
}

TEST_F(LauncherMetadataQueryTest, NoScopesNoQuery) {
    addTenItems();
    EXPECT_THAT(runLauncherMetadataQuery(anyName, {}, true, 10), IsEmpty());
    EXPECT_THAT(index->queries(), IsEmpty());
}

TEST_F(LauncherMetadataQueryTest, RecordsBecomeCandidates) {
    index->addItem({.path = "/System/Volumes/Data/Users/a/b.txt",
                    .contentChangeDate = platform::Date{5},
                    .contentType = "public.plain-text",
                    .contentTypeTree = {"public.plain-text", "public.text", "public.data"}});
    index->addItem({.path = "/Users/a/c.txt", .displayName = "Notes C"});
    const auto found = launcherSpotlightCandidates(R"(kMDItemFSName = "*.txt")", {"/"}, false, 10);

    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].url, "/Users/a/b.txt");
    EXPECT_EQ(found[0].displayName, "b.txt");
    EXPECT_EQ(found[0].typeIdentifiers,
              (std::set<std::string>{"public.plain-text", "public.text", "public.data"}));
    EXPECT_EQ(found[0].modifiedAt, platform::Date{5});
    EXPECT_FALSE(found[0].lastUsedAt);
    EXPECT_FALSE(found[0].allowsHiddenPath);
    EXPECT_EQ(found[1].url, "/Users/a/c.txt");
    EXPECT_EQ(found[1].displayName, "Notes C");
}

TEST_F(LauncherMetadataQueryTest, FailuresGiveNothing) {
    addTenItems();
    for (auto failure :
         {Failure::create, Failure::attributesMissing, Failure::attributesMisshaped}) {
        index->setFailure(failure);
        EXPECT_THAT(runLauncherMetadataQuery(anyName, {"/d"}, false, 10), IsEmpty());
        EXPECT_THAT(launcherSpotlightCandidates(anyName, {"/d"}, false, 10), IsEmpty());
    }
    EXPECT_THAT(env.log().lines(platform::Log::Stream::systemLog), IsEmpty());

    index->setFailure(Failure::execute);
    EXPECT_THAT(runLauncherMetadataQuery("50%x", {"/d"}, false, 10), IsEmpty());
    EXPECT_THAT(env.log().lines(platform::Log::Stream::systemLog),
                ElementsAre("Launcher metadata query failed for 50%x"));
}

} // namespace
} // namespace tarvello

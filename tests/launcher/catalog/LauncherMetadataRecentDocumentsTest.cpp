#include "launcher/catalog/LauncherMetadataRecentDocuments.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "platform/sim/SimulatedRecentDocumentList.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;
using platform::PropertyArray;
using platform::PropertyDictionary;
using Document = LauncherMetadataRecentDocument;

namespace {

PropertyDictionary record(const std::string& path, double date,
                          std::vector<std::string> types = {"public.data"}) {
    PropertyArray tree;
    for (auto& type : types) {
        tree.emplace_back(std::move(type));
    }
    return {{"kMDItemPath", path},
            {"kMDItemLastUsedDate", Date{date}},
            {"kMDItemContentTypeTree", std::move(tree)}};
}

std::vector<std::string> paths(const std::vector<Document>& documents) {
    std::vector<std::string> result;
    for (const auto& document : documents) {
        result.push_back(document.url);
    }
    return result;
}

TEST(LauncherMetadataRecentDocumentsTest, ResultsBecomeDocumentsOnePerPath) {
    TestEnvironment env;
    ScopedFileServices files;
    files->records = {
        record("/System/Volumes/Data/Users/a/x.txt", 10),
        record("/Users/a/x.txt", 20),
        record("/Users/a/old.txt", 30),
        record("/System/Volumes/Data/Users/a/old.txt", 5),
        record("/Users/a/Folder", 40, {"public.folder", "public.item"}),
        record("/Users/a/Project.xcodeproj", 41, {"com.apple.package"}),
        record("/Users/a/.hidden", 42),
        {{"kMDItemPath", std::string("/Users/a/undated.txt")}},
        {{"kMDItemPath", 7}, {"kMDItemLastUsedDate", Date{50}}},
        {{"kMDItemPath", std::string("/Users/a/late.txt")},
         {"kMDItemLastUsedDate", std::string("x")}},
    };
    EXPECT_TRUE(queryMetadataRecentDocuments({}).empty());
    EXPECT_TRUE(files->queries.empty()) << "no scope, no query";

    auto documents = queryMetadataRecentDocuments({"/Users/a"});
    ASSERT_EQ(files->queries.size(), 1u);
    EXPECT_EQ(files->queries[0].text, "kMDItemLastUsedDate == \"*\"");
    EXPECT_TRUE(files->queries[0].sortByLastUse);
    EXPECT_EQ(files->queries[0].limit, 720u);
    EXPECT_EQ(documents,
              (std::vector<Document>{{"/Users/a/x.txt", Date{20}},
                                     {"/Users/a/old.txt", Date{30}},
                                     {"/Users/a/Folder", Date{40}, true},
                                     {"/Users/a/Project.xcodeproj", Date{41}, false, true},
                                     {"/Users/a/.hidden", Date{42}, false, false, true}}))
        << "a path on the data volume is the same file: the later use stays";
}

TEST(LauncherMetadataRecentDocumentsTest, FilterTable) {
    TestEnvironment env;
    ScopedFileServices files;
    const std::unordered_set<std::string> developerNames{"node_modules", "Secret"};
    struct Case {
        const char* name;
        Document document;
        std::unordered_set<std::string> exclusions;
        bool kept;
    } cases[] = {
        {"pdf", {"/u/a.pdf", Date{1}}, developerNames, true},
        {"dot file", {"/u/.a.pdf", Date{1}, false, false, true}, developerNames, false},
        {"node_modules excluded", {"/u/node_modules/x.js", Date{1}}, developerNames, false},
        {"node_modules with the switch off", {"/u/node_modules/x.js", Date{1}}, {}, true},
        {"build folder whatever the switch", {"/u/DerivedData/x.js", Date{1}}, {}, false},
        {"exclusion name as the file's own", {"/u/Secret", Date{1}}, developerNames, false},
        {"exclusion name in another case", {"/u/secret/a.txt", Date{1}}, developerNames, true},
        {"PKG", {"/u/Install.PKG", Date{1}}, {}, false},
        {"app", {"/u/Tool.app", Date{1}, false, true}, {}, false},
        {"webloc", {"/u/Link.webloc", Date{1}}, {}, false},
        {"xcodeproj package", {"/u/P.xcodeproj", Date{1}, false, true}, {}, true},
        {"photoslibrary package", {"/u/P.photoslibrary", Date{1}, false, true}, {}, false},
        {"folder named like an app", {"/u/Odd.app", Date{1}, true, false}, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filterMetadataRecentDocuments({c.document}, c.exclusions).size(),
                  c.kept ? 1u : 0u)
            << c.name;
    }
}

TEST(LauncherMetadataRecentDocumentsTest, TheNewest240RemainTiesByPath) {
    TestEnvironment env;
    ScopedFileServices files;
    std::vector<Document> documents;
    for (int index = 0; index < 300; ++index) {
        documents.push_back({"/u/file" + std::to_string(index) + ".txt", Date{double(index / 2)}});
    }
    auto kept = filterMetadataRecentDocuments(documents, {});
    ASSERT_EQ(kept.size(), 240u);
    EXPECT_EQ(kept[0].url, "/u/file298.txt") << "equal dates ordered by path";
    EXPECT_EQ(kept[1].url, "/u/file299.txt");
    EXPECT_EQ(kept.back().date, Date{30});
}

TEST(LauncherMetadataRecentDocumentsTest, TheFetchReadsOnlyAccessibleScopes) {
    TestEnvironment env;
    ScopedFileServices files;
    files->records = {record("/home/u/Documents/a.txt", 5), record("/home/u/Documents/b.pdf", 6)};
    files->names = {"b.pdf"};
    EXPECT_TRUE(fetchMetadataRecentDocuments().empty());
    EXPECT_TRUE(files->queries.empty()) << "no scope: no query";

    files->protectedFolder = "/home/u/Documents";
    files->scopes = {"/home/u/Documents", "/home/u/Projects"};
    auto documents = fetchMetadataRecentDocuments();
    ASSERT_EQ(files->queries.size(), 1u);
    EXPECT_EQ(files->queries[0].scopes, (std::vector<std::string>{"/home/u/Projects"}))
        << "a protected folder not granted is left out";
    EXPECT_EQ(paths(documents), (std::vector<std::string>{"/home/u/Documents/a.txt"}));
    EXPECT_EQ(files->accessesBegun, files->accessesEnded);
}

TEST(LauncherMetadataRecentDocumentsTest, TheSharedListGivesResolvedPathsOnce) {
    auto list = std::make_shared<platform::SimulatedRecentDocumentList>();
    platform::ScopedServiceOverride<platform::RecentDocumentList> installed(list);
    list->setItems(std::vector<std::optional<std::string>>{"/u/a.txt", std::nullopt, "/u/./b.txt",
                                                           "/u/a.txt", ""});
    EXPECT_EQ(sharedFileListRecentDocumentURLs(),
              (std::vector<std::string>{"/u/a.txt", "/u/b.txt"}));
    list->setItems(std::nullopt);
    EXPECT_TRUE(sharedFileListRecentDocumentURLs().empty()) << "an unreadable list is empty";

    auto sources = recentItemSources(
        {"/q/0", "/q/1", "/q/2", "/d/x.txt"},
        metadataDocumentsByPath(
            {{"/d/x.txt", Date{11}}, {"/d/y.txt", Date{10}}, {"/d/y.txt", Date{10}, true}}));
    EXPECT_EQ(sources.recentOrder.at("/d/x.txt"), 3);
    EXPECT_FALSE(sources.recentOrder.contains("/d/y.txt"));
    EXPECT_FALSE(sources.documentsByPath.at("/d/y.txt").isDirectory) << "a tie keeps the first";
}

} // namespace

#include "launcher/files/LauncherFileSearchController.h"
#include "launcher/files/LauncherFolderSettings.h"

#include "LauncherFilesFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Results = LauncherFileSearchController::Results;

class LauncherFileSearchControllerTest : public testing::LauncherFilesTest {
protected:
    LauncherFileSearchControllerTest() {
        work = folder.makeFolder("home/Work");
        store(LauncherFolderKeys::userFolderPaths, {work});
    }

    // A real file in the Work folder, and its record in the index.
    void addFile(const std::string& name, double day = 0,
                 std::vector<std::string> types = {"public.plain-text"}) {
        std::ofstream(work + "/" + name) << "x";
        index->addItem({.path = work + "/" + name,
                        .displayName = name,
                        .lastUsedDate = platform::Date{86400 * day},
                        .contentType = types.front(),
                        .contentTypeTree = types,
                        .textContent = "alpha beta"});
    }

    struct Deliveries {
        std::vector<std::string> events;
        std::vector<Results> names, contents;
    };
    bool search(const std::string& query) {
        return controller->search(
            query,
            [d = deliveries](Results results) {
                d->events.push_back("names");
                d->names.push_back(std::move(results));
            },
            [d = deliveries](Results results) {
                d->events.push_back("contents");
                d->contents.push_back(std::move(results));
            });
    }
    std::vector<std::string> titles(const Results& results) {
        std::vector<std::string> result;
        for (const auto& item : results) {
            result.push_back(item.title);
        }
        return result;
    }
    std::size_t queryCount() const { return index->queries().size(); }

    std::string work;
    std::shared_ptr<LauncherFileSearchController> controller = LauncherFileSearchController::make();
    std::shared_ptr<Deliveries> deliveries = std::make_shared<Deliveries>();
};

TEST_F(LauncherFileSearchControllerTest, TypingSettlesIntoOneNameSearch) {
    addFile("report.txt");
    search("r");
    env.scheduler().advance(0.03);
    search("re");
    env.scheduler().advance(0.03);
    search("rep");
    env.scheduler().advance(0.099);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(queryCount(), 0u);

    env.scheduler().advance(0.001);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(index->queries().size(), 2u); // the name query, then the content query
    EXPECT_EQ(index->queries()[0].query,
              R"((kMDItemDisplayName = "rep*"cdw || kMDItemFSName = "rep*"cdw))");
    EXPECT_THAT(deliveries->events, ElementsAre("names", "contents"));
    EXPECT_THAT(titles(deliveries->names[0]), ElementsAre("report.txt"));
}

TEST_F(LauncherFileSearchControllerTest, QueriesWithoutWordsOrInDemoModeDeliverNothingLater) {
    addFile("a.txt");
    EXPECT_FALSE(search("   "));
    EXPECT_THAT(deliveries->events, IsEmpty());
    env.scheduler().runUntilIdle();
    EXPECT_THAT(deliveries->events, ElementsAre("names"));
    EXPECT_THAT(deliveries->names[0], IsEmpty());

    enableDemoMode();
    EXPECT_FALSE(search("alpha"));
    env.scheduler().advance(1);
    EXPECT_THAT(deliveries->events, ElementsAre("names", "names"));
    EXPECT_THAT(deliveries->names[1], IsEmpty());
    EXPECT_EQ(queryCount(), 0u);
}

TEST_F(LauncherFileSearchControllerTest, OneLetterRunsNoQueryTwoLettersBothSearches) {
    addFile("wide.txt");
    EXPECT_FALSE(search("w"));
    env.scheduler().advance(1);
    EXPECT_EQ(queryCount(), 0u);
    EXPECT_THAT(titles(deliveries->names.at(0)), ElementsAre("Work")); // the folder itself

    EXPECT_TRUE(search("wi"));
    env.scheduler().advance(1);
    EXPECT_THAT(deliveries->events, ElementsAre("names", "names", "contents"));
}

TEST_F(LauncherFileSearchControllerTest, CancelDropsPendingContentAndThePools) {
    addFile("report.txt");
    // The content search is parked until the name results are delivered.
    env.scheduler().hold(controller->contentQueue());
    search("rep");
    env.scheduler().advance(1);
    EXPECT_THAT(deliveries->events, ElementsAre("names"));
    controller->cancel();
    env.scheduler().release(controller->contentQueue());
    env.scheduler().advance(1);
    EXPECT_THAT(deliveries->events, ElementsAre("names"));

    // The cached "rep" names are gone: "repo" asks the index again.
    const auto before = queryCount();
    search("repo");
    env.scheduler().advance(1);
    EXPECT_EQ(index->queries()[before].query,
              R"((kMDItemDisplayName = "repo*"cdw || kMDItemFSName = "repo*"cdw))");
}

TEST_F(LauncherFileSearchControllerTest, ASecondSearchBeforeTheFirstRanLeavesOnlyTheSecond) {
    addFile("report.txt");
    addFile("notes.txt");
    env.scheduler().hold(controller->nameQueue());
    search("rep");
    env.scheduler().advance(0.1);
    EXPECT_EQ(env.scheduler().pendingTaskCount(controller->nameQueue()), 1u);
    search("not");
    env.scheduler().release(controller->nameQueue());
    env.scheduler().advance(1);
    ASSERT_EQ(deliveries->names.size(), 1u);
    EXPECT_THAT(titles(deliveries->names[0]), ElementsAre("notes.txt"));
}

TEST_F(LauncherFileSearchControllerTest, AReleasedControllerDoesNothing) {
    addFile("report.txt");
    search("rep");
    controller.reset();
    env.scheduler().advance(1);
    EXPECT_THAT(deliveries->events, IsEmpty());
    EXPECT_EQ(queryCount(), 0u);
}

class LauncherFileSearchPipelineTest : public LauncherFileSearchControllerTest {
protected:
    Results names(const std::string& query) {
        auto predicates = LauncherFileSearch::spotlightPredicates(query);
        return controller->runNameSearch(predicates ? predicates->namePredicate : std::nullopt,
                                         query);
    }
};

TEST_F(LauncherFileSearchPipelineTest, TypingOnReusesTheLongestCachedPrefix) {
    addFile("report.txt");
    addFile("repair.txt");
    EXPECT_THAT(titles(names("rep")), ElementsAre("repair.txt", "report.txt"));
    EXPECT_THAT(titles(names("repo")), ElementsAre("report.txt"));
    EXPECT_THAT(titles(names("report")), ElementsAre("report.txt"));
    EXPECT_EQ(queryCount(), 1u);

    // Four entries are kept: "rep" falls out after four newer queries.
    for (const char* query : {"aa", "bb", "cc", "dd"}) {
        names(query);
    }
    EXPECT_EQ(queryCount(), 5u);
    names("bbb");
    EXPECT_EQ(queryCount(), 5u);
    names("repa");
    EXPECT_EQ(queryCount(), 6u);
}

TEST_F(LauncherFileSearchPipelineTest, AnEntryCutShortByTheLimitIsNotReused) {
    for (std::size_t index = 0; index < LauncherFileSearchController::spotlightNameLimit; ++index) {
        this->index->addItem({.path = work + "/ab" + std::to_string(index), .displayName = "ab"});
    }
    names("ab");
    names("abc");
    EXPECT_EQ(queryCount(), 2u);
}

TEST_F(LauncherFileSearchPipelineTest, SourcesAndAdmission) {
    folder.makeFolder("home/Work/Projects");
    store(LauncherFolderKeys::userFolderPaths, {work, work + "/Projects"});
    EXPECT_THAT(titles(names("proj")), ElementsAre("Projects"));

    addFile("tool", 0, {"public.unix-executable", "public.executable", "public.data"});
    folder.makeFolder("home/Work/toolkit");
    index->addItem({.path = work + "/toolkit",
                    .displayName = "toolkit",
                    .contentTypeTree = {"public.folder", "public.executable"}});
    EXPECT_THAT(titles(names("tool")), ElementsAre("toolkit"));

    std::ofstream(work + "/spaced.txt") << "x";
    index->addItem({.path = work + "/spaced.txt", .displayName = " \n "});
    EXPECT_THAT(titles(names("spaced")), ElementsAre("spaced.txt"));
}

TEST_F(LauncherFileSearchPipelineTest, HiddenFilesOnlyWhenTheUserAsks) {
    std::ofstream(inHome(".zshrc")) << "x";
    store(LauncherFolderKeys::userFolderPaths, {home});
    EXPECT_THAT(titles(names("zsh")), IsEmpty());
    EXPECT_EQ(fileSystem->listingCount(home), 0);

    env.defaults().set("TarvelloLauncherExcludesHiddenFiles", false);
    EXPECT_THAT(titles(names("zsh")), ElementsAre(".zshrc"));
}

TEST_F(LauncherFileSearchPipelineTest, ContentSearchTakesTheNewestAndCutsAt300) {
    for (int day = 0; day < 2000; ++day) {
        const auto name = "doc" + std::to_string(day) + ".txt";
        std::ofstream(work + "/" + name) << "x";
        index->addItem({.path = work + "/" + name,
                        .displayName = name,
                        .lastUsedDate = platform::Date{86400.0 * day},
                        .textContent = "alpha"});
    }
    const auto results = LauncherFileSearchController::runContentSearch(
        *LauncherFileSearch::spotlightPredicates("alpha")->contentPredicate, "alpha");
    ASSERT_EQ(results.size(), LauncherFileSearchController::resultLimit);
    for (const auto& item : results) {
        EXPECT_GE(item.lastUsedAt->secondsSinceReferenceDate, 86400.0 * 500) << item.title;
    }
    EXPECT_EQ(results.front().title, "doc1999.txt");
}

} // namespace
} // namespace tarvello

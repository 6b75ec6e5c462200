#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using Record = LauncherApplicationIndex::Record;

namespace {

// A search whose results and gathering time the test sets; every existing URL validates.
class ScriptedSource final : public LauncherApplicationSource {
public:
    void start(const std::vector<std::string>&, std::function<void()> done) override {
        ++starts;
        started = true;
        gathering = true;
        done_ = std::move(done);
        if (gatherSeconds) {
            platform::MainQueue::asyncAfter(*gatherSeconds, [this] {
                gathering = false;
                if (done_) {
                    done_();
                }
            });
        }
    }
    bool isStarted() const override { return started; }
    bool isGathering() const override { return gathering; }
    void stopLiveUpdates() override {}
    void stop() override {
        started = false;
        done_ = nullptr;
    }
    std::vector<std::string> resultURLs() const override { return results; }
    std::vector<LauncherApplicationItem>
    validatedApplicationItems(const std::vector<std::string>& urls) override {
        std::vector<LauncherApplicationItem> items;
        for (const auto& url : urls) {
            if (std::filesystem::exists(url)) {
                items.push_back(installedItem(std::filesystem::path(url).stem().string(), url));
            }
        }
        return items;
    }

    std::vector<std::string> results;
    std::optional<double> gatherSeconds = 0.5; // none: never ends
    int starts = 0;
    bool started = false;
    bool gathering = false;

private:
    std::function<void()> done_;
};

struct Answer {
    std::vector<std::string> names;
    bool isFinal;
    bool operator==(const Answer&) const = default;
};

class LauncherApplicationIndexTest : public ::testing::Test {
protected:
    std::string bundle(const std::string& name) { return folder.makeFolder(name + ".app"); }
    std::shared_ptr<LauncherApplicationIndex> makeIndex() {
        return LauncherApplicationIndex::make(source, {[this] { return stored; },
                                                       [this](const std::vector<Record>& records) {
                                                           writes.push_back(records);
                                                           return true;
                                                       }});
    }
    LauncherApplicationIndex::Completion recorder(std::vector<Answer>* answers) {
        return [answers](const std::vector<LauncherApplicationItem>& items, bool isFinal) {
            Answer answer{{}, isFinal};
            for (const auto& item : items) {
                answer.names.push_back(item.name);
            }
            answers->push_back(answer);
        };
    }

    TestEnvironment env;
    TemporaryFolder folder;
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    std::vector<Record> stored;
    std::vector<std::vector<Record>> writes;
};

TEST_F(LauncherApplicationIndexTest, AnEarlyRequestGetsTheStoredListThenTheBuiltOne) {
    stored = {{"Old", bundle("Old")}, {"Gone", folder / "Gone.app"}};
    source->results = {bundle("Notes"), bundle("Old")};
    auto index = makeIndex();
    std::vector<Answer> answers;
    index->refreshIfNeeded(recorder(&answers));
    EXPECT_TRUE(answers.empty()) << "waits for the stored list";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<Answer>{{{"Old"}, false}})) << "the missing bundle left out";
    EXPECT_EQ(source->starts, 1) << "the load's end starts the search for the waiting request";
    env.scheduler().advance(1);
    EXPECT_EQ(answers, (std::vector<Answer>{{{"Old"}, false}, {{"Notes", "Old"}, true}}));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 2u);
    EXPECT_EQ(writes[0][0].path, folder / "Notes.app");
}

TEST_F(LauncherApplicationIndexTest, ACompleteBuildServesFor60SecondsAndARebuildIsShared) {
    source->results = {bundle("Notes")};
    auto index = makeIndex();
    std::vector<Answer> answers;
    index->refreshIfNeeded(recorder(&answers));
    env.scheduler().advance(1);
    answers.clear();

    env.scheduler().advance(58);
    index->refreshIfNeeded(recorder(&answers));
    EXPECT_EQ(answers, (std::vector<Answer>{{{"Notes"}, true}})) << "at once";
    EXPECT_EQ(source->starts, 1);

    env.scheduler().advance(1);
    answers.clear();
    std::filesystem::remove(folder / "Notes.app");
    source->results = {bundle("Mail")};
    index->refreshIfNeeded(recorder(&answers));
    index->refreshIfNeeded(recorder(&answers));
    EXPECT_EQ(answers, (std::vector<Answer>{})) << "the deleted bundle is gone before the rebuild";
    env.scheduler().advance(1);
    EXPECT_EQ(source->starts, 2);
    EXPECT_EQ(answers, (std::vector<Answer>{{{"Mail"}, true}, {{"Mail"}, true}}));

    // The installed applications changed: the next request rebuilds at once.
    index->invalidate();
    index->refreshIfNeeded(recorder(&answers));
    env.scheduler().advance(1);
    EXPECT_EQ(source->starts, 3);
}

TEST_F(LauncherApplicationIndexTest, AnEndlessGatheringIsCutAfterEightExtensionsAndNotKept) {
    source->results = {bundle("Notes")};
    source->gatherSeconds.reset();
    auto index = makeIndex();
    std::vector<Answer> answers;
    index->refreshIfNeeded(recorder(&answers));
    env.scheduler().runUntilIdle();
    env.scheduler().advance(13.4);
    EXPECT_TRUE(answers.empty());
    env.scheduler().advance(0.1);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<Answer>{{{"Notes"}, true}}));
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(source->started);

    index->refreshIfNeeded(recorder(&answers));
    EXPECT_EQ(source->starts, 2) << "not a complete build: the next request searches again";
}

TEST_F(LauncherApplicationIndexTest, AnEmptyBuildKeepsThePreviousList) {
    source->results = {bundle("Notes")};
    auto index = makeIndex();
    std::vector<Answer> answers;
    index->refreshIfNeeded(recorder(&answers));
    env.scheduler().advance(1);
    source->results = {};
    env.scheduler().advance(60);
    index->refreshIfNeeded(recorder(&answers));
    env.scheduler().advance(1);
    EXPECT_EQ(answers.back(), (Answer{{"Notes"}, true}));
    EXPECT_EQ(writes.size(), 1u);
    index->refreshIfNeeded(recorder(&answers));
    EXPECT_EQ(source->starts, 3) << "an empty build is not complete";
}

TEST_F(LauncherApplicationIndexTest, ACancelledRequestIsNotAnswered) {
    source->results = {bundle("Notes")};
    auto index = makeIndex();
    std::vector<Answer> answers;
    index->refreshIfNeeded(recorder(&answers));
    env.scheduler().runUntilIdle();
    index->cancelPendingCompletions();
    env.scheduler().advance(1);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(index->cachedApplications().size(), 1u);
}

} // namespace

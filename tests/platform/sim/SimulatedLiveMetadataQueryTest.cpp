#include "platform/sim/SimulatedMetadataIndex.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class SimulatedLiveMetadataQueryTest : public ::testing::Test {
protected:
    SimulatedLiveMetadataQueryTest() {
        index->addItem({.path = "/u/A.app", .contentTypeTree = {"com.apple.application-bundle"}});
        index->addItem({.path = "/u/B.app", .contentTypeTree = {"com.apple.application-bundle"}});
        index->addItem({.path = "/u/c.txt", .contentTypeTree = {"public.text"}});
        index->addItem({.path = "/v/D.app", .contentTypeTree = {"com.apple.application-bundle"}});
        query->setNotificationBatchingInterval(0.25);
        query->setPredicate("kMDItemContentTypeTree == \"com.apple.application-bundle\"");
        query->setSearchScopes({"/u"});
    }
    std::vector<std::optional<std::string>> paths() const {
        std::vector<std::optional<std::string>> result;
        for (std::size_t position = 0; position < query->resultCount(); ++position) {
            result.push_back(query->resultAt(position).path);
        }
        return result;
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedMetadataIndex> index = std::make_shared<SimulatedMetadataIndex>();
    std::unique_ptr<LiveMetadataQuery> query = makeLiveMetadataQuery(index);
    int finished = 0;
};

TEST_F(SimulatedLiveMetadataQueryTest, GathersThenTellsTheMainQueue) {
    index->setLiveGatheringTime(2.0);
    index->setLocationlessLiveResultCount(1);
    ASSERT_TRUE(query->start([this] { ++finished; }));
    EXPECT_TRUE(query->isStarted());
    EXPECT_TRUE(query->isGathering());
    env.scheduler().advance(0.25);
    EXPECT_EQ(paths(),
              (std::vector<std::optional<std::string>>{"/u/A.app", "/u/B.app", std::nullopt}))
        << "results while still gathering";
    env.scheduler().advance(1.9);
    EXPECT_EQ(finished, 0);
    env.scheduler().advance(0.2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(query->isGathering());
    ASSERT_EQ(index->queries().size(), 1u);
    EXPECT_EQ(index->queries()[0].scope, (std::vector<std::string>{"/u"}));
}

TEST_F(SimulatedLiveMetadataQueryTest, AStoppedOrFailedRunTellsNoOne) {
    ASSERT_TRUE(query->start([this] { ++finished; }));
    query->stop();
    env.scheduler().advance(5);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(query->resultCount(), 0u);

    index->setLiveGatheringTime(std::nullopt);
    ASSERT_TRUE(query->start([this] { ++finished; }));
    env.scheduler().advance(60);
    EXPECT_TRUE(query->isGathering()) << "gathers for ever";
    query->disableUpdates();
    EXPECT_EQ(query->resultCount(), 2u);

    index->setFailure(SimulatedMetadataIndex::Failure::create);
    ASSERT_TRUE(query->start([this] { ++finished; }));
    env.scheduler().advance(1);
    EXPECT_FALSE(query->isGathering());
    EXPECT_EQ(finished, 0);

    query->setPredicate("");
    EXPECT_FALSE(query->start([this] { ++finished; }));
}

} // namespace

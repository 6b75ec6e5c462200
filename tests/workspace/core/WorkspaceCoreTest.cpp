#include "workspace/core/WorkspaceCore.h"
#include "platform/core/NotificationCenter.h"
#include "support/TestEnvironment.h"
#include "workspace/core/ModelDidChange.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class WorkspaceCoreTest : public ::testing::Test {
protected:
    // A display recovery has committed: every display is stable, activities decide the rest.
    void engage() {
        auto& barrier = core->windowOrderRecoveryBarrier;
        barrier.isSuppressingAutomaticMutation = true;
        barrier.hasReceivedEveryStableSnapshot = true;
        barrier.recoveryGeneration += 1;
        barrier.pendingActivityIdentifiers.clear();
    }
    bool engaged() const { return core->windowOrderRecoveryBarrier.isSuppressingAutomaticMutation; }

    TestEnvironment env;
    std::shared_ptr<WorkspaceCore> core = std::make_shared<WorkspaceCore>();
    platform::ScopedServiceOverride<WorkspaceCore> installed{core};
};

TEST_F(WorkspaceCoreTest, NoTokenWhileTheBarrierIsReleased) {
    EXPECT_EQ(core->beginWindowOrderRecoveryActivity(), std::nullopt);
    EXPECT_EQ(core->windowOrderRecoveryBarrier.nextActivityIdentifier, 0);
    core->rescheduleWindowOrderRecoveryQuietRelease();
    EXPECT_FALSE(core->windowOrderRecoveryQuietReleaseWorkItem);
}

TEST_F(WorkspaceCoreTest, QuietReleaseFollowsTheLastActivityBy1Point6Seconds) {
    engage();
    auto first = core->beginWindowOrderRecoveryActivity();
    auto second = core->beginWindowOrderRecoveryActivity();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->identifier, first->identifier + 1);
    core->endWindowOrderRecoveryActivity(first);
    EXPECT_FALSE(core->windowOrderRecoveryQuietReleaseWorkItem); // one is still out
    env.scheduler().advance(1.0);
    core->endWindowOrderRecoveryActivity(second);
    env.scheduler().advance(1.5);
    // A new activity restarts the period; ending it starts the 1.6 s again.
    auto third = core->beginWindowOrderRecoveryActivity();
    EXPECT_FALSE(core->windowOrderRecoveryQuietReleaseWorkItem);
    env.scheduler().advance(1.0);
    core->endWindowOrderRecoveryActivity(third);
    env.scheduler().advance(1.59);
    EXPECT_TRUE(engaged());
    env.scheduler().advance(0.01);
    EXPECT_FALSE(engaged());
    EXPECT_TRUE(core->windowOrderRecoveryBarrier.pendingActivityIdentifiers.empty());
    EXPECT_EQ(core->windowOrderRecoveryBarrier.nextActivityIdentifier, 3);
}

TEST_F(WorkspaceCoreTest, OldAndTwiceEndedTokensChangeNothing) {
    engage();
    auto old = core->beginWindowOrderRecoveryActivity();
    engage(); // a new recovery: the old token is void
    auto current = core->beginWindowOrderRecoveryActivity();
    core->endWindowOrderRecoveryActivity(old);
    EXPECT_EQ(core->windowOrderRecoveryBarrier.pendingActivityIdentifiers.size(), 1u);
    core->endWindowOrderRecoveryActivity(std::nullopt);
    core->endWindowOrderRecoveryActivity(current);
    auto release = core->windowOrderRecoveryQuietReleaseWorkItem;
    ASSERT_TRUE(release);
    env.scheduler().advance(1.0);
    core->endWindowOrderRecoveryActivity(current); // already ended: the period is not restarted
    EXPECT_EQ(core->windowOrderRecoveryQuietReleaseWorkItem, release);
    env.scheduler().advance(0.6);
    EXPECT_FALSE(engaged());
}

TEST_F(WorkspaceCoreTest, NoQuietReleaseBeforeEveryDisplayIsStable) {
    engage();
    core->windowOrderRecoveryBarrier.hasReceivedEveryStableSnapshot = false;
    core->endWindowOrderRecoveryActivity(core->beginWindowOrderRecoveryActivity());
    env.scheduler().advance(5);
    EXPECT_TRUE(engaged());
}

TEST_F(WorkspaceCoreTest, TheReleaseIsTheWorkspacesHook) {
    struct Hooks : WorkspaceHooks {
        int calls = 0;
        void windowOrderRecoveryQuietPeriodDidEnd(WorkspaceCore&) override { ++calls; }
    };
    auto hooks = std::make_shared<Hooks>();
    core->setHooks(hooks);
    engage();
    core->rescheduleWindowOrderRecoveryQuietRelease();
    env.scheduler().advance(1.6);
    EXPECT_EQ(hooks->calls, 1);
    EXPECT_TRUE(engaged());
}

TEST_F(WorkspaceCoreTest, AllChangesOfOneTurnGiveOnePostOnALaterTurn) {
    int posts = 0;
    bool hadUserInfo = false;
    auto token = env.notifications().addObserver(
        tarvelloModelDidChangeNotification, [&](const Notification& notification) {
            ++posts;
            hadUserInfo = !notification.userInfo.empty() || notification.object;
            if (posts == 1) {
                scheduleModelDidChangeNotification();
            }
        });
    for (int call = 0; call < 100; ++call) {
        scheduleModelDidChangeNotification();
    }
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(env.scheduler().runOneTurn());
    EXPECT_EQ(posts, 1);
    // The change made by the observer gets a post of its own, on the next turn.
    EXPECT_TRUE(env.scheduler().runOneTurn());
    EXPECT_EQ(posts, 2);
    EXPECT_FALSE(env.scheduler().runOneTurn());
    EXPECT_FALSE(hadUserInfo);
}

} // namespace

#include "platform/x11/X11AtSpiEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

// The registry hears of a kind as its first subscription comes and its last one goes, once
// each, whatever the order subscriptions end in; events of a process nobody asked about are let
// go.
TEST(X11AtSpiEventInterestTest, TheRegistryHearsOfEachKindFromItsFirstSubscriptionToItsLast) {
    auto interest = std::make_shared<X11AtSpiEventInterest>();
    std::vector<AXEventKinds> heard;
    int owner = 0;
    interest->listen(&owner, [&](AXEventKinds wanted) { heard.push_back(wanted); });
    EXPECT_EQ(heard, std::vector<AXEventKinds>{0});

    auto focusOf42 = interest->subscribe(42, AXEventKind::focus);
    auto everythingOf7 = interest->subscribe(7, AXEventKind::all);
    auto focusOfAll = interest->subscribe(0, AXEventKind::focus);
    auto copy = everythingOf7;
    EXPECT_TRUE(interest->wants(AXEventKind::focus, 99));
    EXPECT_TRUE(interest->wants(AXEventKind::values, 7));
    EXPECT_FALSE(interest->wants(AXEventKind::values, 42));

    everythingOf7.reset();
    EXPECT_TRUE(interest->wants(AXEventKind::values, 7)) << "a copy still holds it";
    copy.reset();
    focusOfAll.reset();
    EXPECT_FALSE(interest->wants(AXEventKind::focus, 99));
    EXPECT_TRUE(interest->wants(AXEventKind::focus, 42));
    focusOf42.reset();
    EXPECT_EQ(interest->kinds(), 0u);
    EXPECT_EQ(heard, (std::vector<AXEventKinds>{0, AXEventKind::focus, AXEventKind::all,
                                                AXEventKind::focus, 0}));

    // A listener replaced (the events of a bus found after one hung up) is not stopped by the
    // old one's end, and hears what is wanted at once.
    auto held = interest->subscribe(0, AXEventKind::children);
    int next = 0;
    std::vector<AXEventKinds> nextHeard;
    interest->listen(&next, [&](AXEventKinds wanted) { nextHeard.push_back(wanted); });
    interest->stopListening(&owner);
    held.reset();
    EXPECT_EQ(nextHeard, (std::vector<AXEventKinds>{AXEventKind::children, 0}));
    interest->stopListening(&next);
    // A subscription may outlive the interest.
    auto late = interest->subscribe(0, AXEventKind::focus);
    interest.reset();
    late.reset();
}

} // namespace
} // namespace tarvello::testing

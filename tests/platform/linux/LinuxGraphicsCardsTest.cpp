#include "platform/linux/LinuxGraphicsCards.h"
#include "LinuxFixture.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::linuxFixtureRoot;

TEST(LinuxGraphicsCards, CardsWithWhatTheirDriversPublish) {
    auto cards = readGraphicsCards(linuxFixtureRoot("machine"));
    ASSERT_TRUE(cards);
    // Connectors and render nodes are not cards.
    ASSERT_EQ(cards->size(), 2u);
    std::sort(cards->begin(), cards->end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });

    EXPECT_EQ((*cards)[0].name, "card0");
    EXPECT_EQ((*cards)[0].busyPercent, 37.0);
    EXPECT_EQ((*cards)[0].videoMemoryUsedBytes, 1073741824u);
    EXPECT_EQ((*cards)[1].name, "card1");
    EXPECT_FALSE((*cards)[1].busyPercent);
    EXPECT_FALSE((*cards)[1].videoMemoryUsedBytes);

    EXPECT_FALSE(readGraphicsCards(linuxFixtureRoot("loopback")));
}

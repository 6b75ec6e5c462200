#include "stash/StashStore.h"

#include "stash/StashDemoItems.h"
#include "stash/StashTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using testing::StashTest;

StashItem textItem(const std::string& text) {
    return {platform::UUID::random(), text, std::nullopt, StashItemPayload::string(text),
            std::nullopt};
}

StashItem imageItem(std::size_t bytes) {
    return {platform::UUID::random(), "Image", std::nullopt,
            StashItemPayload::image(std::string(bytes, 'i')), std::nullopt};
}

std::vector<StashItem> textItems(int count, const std::string& prefix) {
    std::vector<StashItem> items;
    for (int index = 0; index < count; ++index) {
        items.push_back(textItem(prefix + std::to_string(index)));
    }
    return items;
}

class StashStoreTest : public StashTest {
protected:
    StashStoreTest() {
        changeObserver = env.notifications().addObserver(
            TarvelloStashStoreItemsDidChange, [this](const platform::Notification& note) {
                EXPECT_EQ(note.object, &shelf());
                ++posts;
            });
    }
    StashStore& shelf() { return StashStore::shared(); }

    int posts = 0;
    platform::ObserverToken changeObserver;
};

TEST_F(StashStoreTest, AppendsTrimsOldestAndPostsOncePerChange) {
    shelf().addItems({});
    shelf().removeItem(platform::UUID::random());
    EXPECT_EQ(posts, 0);

    shelf().addItems(textItems(20, "old"));
    shelf().addItems(textItems(6, "new"));
    ASSERT_EQ(shelf().items().size(), 24u);
    EXPECT_EQ(shelf().items().front().title, "old2");
    EXPECT_EQ(shelf().items().back().title, "new5");
    EXPECT_EQ(posts, 2);

    shelf().addItems(textItems(24, "drop"));
    EXPECT_EQ(shelf().items().front().title, "drop0");
}

TEST_F(StashStoreTest, SameFileTwiceIsTwoEntriesRemovedOneByOne) {
    auto file = StashItemPayload::fileURL(platform::URL::fileURL("/home/ada/a.txt"));
    StashItem first{platform::UUID::random(), "a.txt", std::nullopt, file, std::nullopt};
    auto second = first;
    second.id = platform::UUID::random();
    shelf().addItems({first});
    shelf().addItems({second});
    ASSERT_EQ(shelf().items().size(), 2u);
    shelf().removeItem(first.id);
    ASSERT_EQ(shelf().items().size(), 1u);
    EXPECT_EQ(shelf().items()[0].id, second.id);
    EXPECT_EQ(posts, 3);
}

TEST_F(StashStoreTest, WalkFromNewestStopsAtFirstEntryThatDoesNotFit) {
    constexpr std::size_t twentyMiB = 20 * 1024 * 1024;
    shelf().addItems({textItem("small")});
    shelf().addItems(
        {imageItem(twentyMiB), imageItem(twentyMiB), imageItem(twentyMiB), imageItem(twentyMiB)});
    ASSERT_EQ(shelf().items().size(), 3u);
    for (const auto& item : shelf().items()) {
        EXPECT_TRUE(item.payload.as<StashItemPayload::Image>());
    }
}

TEST(StashDemoItems, FourWithTheContentFolderThreeWithout) {
    auto items = makeDemoStashItems("/tmp/tarvello-demo/LauncherDemoContent/abc");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].title, "Overview.png");
    EXPECT_EQ(items[0].icon->symbolName, "photo.fill");
    EXPECT_EQ(items[0].payload.as<StashItemPayload::FileURL>()->url.path(),
              "/tmp/tarvello-demo/LauncherDemoContent/abc/Overview.png");
    EXPECT_EQ(items[1].title, items[1].payload.as<StashItemPayload::Link>()->url.host());
    EXPECT_EQ(items[2].payload,
              StashItemPayload::string("Review screenshots, notes, and download metadata"));
    EXPECT_EQ(items[3].title, "Pricing notes");
    EXPECT_EQ(items[3].icon->symbolName, "text.alignleft");
    for (const auto& item : items) {
        EXPECT_FALSE(item.sourceApplication);
    }

    auto without = makeDemoStashItems(std::nullopt);
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[0].icon->symbolName, "link");
    EXPECT_NE(without[0].id, items[1].id);
}

} // namespace
} // namespace tarvello

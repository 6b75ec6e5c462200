#include "workspace/DemoBarItems.h"

#include <gtest/gtest.h>

#include <map>

using namespace tarvello;

namespace {

// One icon per application path, and a count of the asks.
class FakeIcons final : public DemoBarIconSource {
public:
    platform::ApplicationIconRef icon(const std::string& path, const std::string& symbol) override {
        symbols[path] = symbol;
        auto& icon = icons[path];
        if (!icon) {
            icon = std::make_shared<platform::ApplicationIcon>();
        }
        return icon;
    }
    std::map<std::string, platform::ApplicationIconRef> icons;
    std::map<std::string, std::string> symbols;
};

std::vector<std::string> titles(const std::vector<WindowsViewItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.title);
    }
    return result;
}

TEST(DemoBarItemsTest, DisplaysAThousandApartShowTheSameItems) {
    FakeIcons icons;
    auto one = makeDemoBarItems(1, false, icons);
    auto thousandOne = makeDemoBarItems(1001, false, icons);
    EXPECT_EQ(one.currentSpaceID, thousandOne.currentSpaceID);
    EXPECT_EQ(one.windowItems, thousandOne.windowItems);
    EXPECT_EQ(one.compactSpaceItems, thousandOne.compactSpaceItems);
    EXPECT_EQ(one.expandedSpaceItems, thousandOne.expandedSpaceItems);

    EXPECT_EQ(one.currentSpaceID, 8011u);
    EXPECT_EQ(titles(one.windowItems), (std::vector<std::string>{"Preview", "Mail", "Calendar"}));
    EXPECT_EQ(one.windowItems[0].windowID, 900021u);
    EXPECT_TRUE(one.windowItems[0].isFocused);
    EXPECT_FALSE(one.windowItems[1].isFocused);
    ASSERT_EQ(one.compactSpaceItems.size(), 2u);
    EXPECT_EQ(one.compactSpaceItems[1],
              (TarvelloSpaceItem{8013, icons.icons["/System/Applications/Preview.app"], 900032,
                                 "Reference", false}));
    ASSERT_EQ(one.expandedSpaceItems.size(), 3u);
    EXPECT_EQ(one.expandedSpaceItems[2].spaceID, 8013u);
    EXPECT_EQ(one.expandedSpaceItems[2].windowID, 900033u);
    EXPECT_EQ(one.expandedSpaceItems[2].title, "Schedule");
}

TEST(DemoBarItemsTest, TheBuiltInDisplayOrNoneShowsTheOtherSet) {
    FakeIcons icons;
    auto builtIn = makeDemoBarItems(2, true, icons);
    auto none = makeDemoBarItems(std::nullopt, false, icons);
    EXPECT_EQ(titles(builtIn.windowItems),
              (std::vector<std::string>{"Clock", "Calculator", "All Fonts"}));
    EXPECT_EQ(builtIn.compactSpaceItems[0].title, "Assets");
    EXPECT_EQ(builtIn.compactSpaceItems[0].spaceID, 8022u);
    EXPECT_EQ(titles(none.windowItems), titles(builtIn.windowItems));
    EXPECT_EQ(none.currentSpaceID, 8001u);
    EXPECT_EQ(none.windowItems[2].windowID, 900003u);
    EXPECT_EQ(icons.symbols["/System/Applications/Font Book.app"], "textformat");
    EXPECT_EQ(icons.symbols["/System/Library/CoreServices/Finder.app"], "face.smiling");
}

} // namespace

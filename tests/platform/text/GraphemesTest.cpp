#include "platform/text/Graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello::platform;

namespace {

TEST(GraphemesTest, CountsUserPerceivedCharacters) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},                                    // combining accent
        {"\r\n", 1},                                       // CR LF is one character
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, // family joined by ZWJ
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},   // two flags
        {"\U0001F44D\U0001F3FD", 1},                       // emoji with skin tone
        {"\u1100\u1161\u11A8", 1},                         // Hangul jamo syllable
        {"\u0141\u00f3d\u017a \u65e5\u672c", 7},           // letters that never join
        {"a\u200Db", 2},                                   // a joiner stays with "a"
        {"a\xff"
         "b",
         3}, // ill-formed byte counts alone
    };
    for (auto [text, count] : cases) {
        EXPECT_EQ(graphemeCount(text), count) << text;
        std::vector<std::uint32_t> ends;
        for (auto cluster : graphemeClusters(text)) {
            ends.push_back(static_cast<std::uint32_t>(cluster.data() + cluster.size() - text));
        }
        EXPECT_EQ(graphemeEnds(text), ends) << text;
    }
}

TEST(GraphemesTest, CutsAndIteratesOnClusterBoundaries) {
    std::string text = "e\u0301t\U0001F1E9\U0001F1EAz";
    EXPECT_EQ(graphemeClusters(text),
              (std::vector<std::string_view>{"e\u0301", "t", "\U0001F1E9\U0001F1EA", "z"}));
    EXPECT_EQ(prefixGraphemes(text, 0), "");
    EXPECT_EQ(prefixGraphemes(text, 1), "e\u0301");
    EXPECT_EQ(prefixGraphemes(text, 3), "e\u0301t\U0001F1E9\U0001F1EA");
    EXPECT_EQ(prefixGraphemes(text, 99), text);
    // "e\u0301" takes 3 bytes, the flag 8: a byte budget never splits either.
    EXPECT_EQ(prefixGraphemesWithinBytes(text, 2), "");
    EXPECT_EQ(prefixGraphemesWithinBytes(text, 3), "e\u0301");
    EXPECT_EQ(prefixGraphemesWithinBytes(text, 11), "e\u0301t");
    EXPECT_EQ(prefixGraphemesWithinBytes(text, 12), "e\u0301t\U0001F1E9\U0001F1EA");
    EXPECT_EQ(prefixGraphemesWithinBytes(text, text.size()), text);

    std::vector<std::string_view> firstTwo;
    forEachGrapheme(text, [&](std::string_view cluster) {
        firstTwo.push_back(cluster);
        return firstTwo.size() < 2;
    });
    EXPECT_EQ(firstTwo.size(), 2u);
}

TEST(GraphemesTest, NestedWalksDoNotDisturbEachOther) {
    std::vector<std::size_t> innerCounts;
    std::size_t outer = 0;
    forEachGrapheme("ab\u0301c", [&](std::string_view cluster) {
        innerCounts.push_back(graphemeCount(std::string(cluster) + "xy"));
        ++outer;
        return true;
    });
    EXPECT_EQ(outer, 3u);
    EXPECT_EQ(innerCounts, (std::vector<std::size_t>{3, 3, 3}));
}

} // namespace

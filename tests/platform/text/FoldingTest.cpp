#include "platform/text/Folding.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/UTF8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tarvello::platform;

namespace {

class FoldingTest : public ::testing::Test {
protected:
    ScopedLocaleOverride locale_{"en_US"};
};

TEST_F(FoldingTest, SearchKeyIgnoresCaseDiacriticsAndWidth) {
    const std::pair<const char*, const char*> cases[] = {
        {"\u00c9clair", "eclair"},                          // precomposed É
        {"E\u0301clair", "eclair"},                         // decomposed É
        {"\uff33\uff41\uff46\uff41\uff52\uff49", "safari"}, // full-width Latin
        {"Stra\u00dfe", "strasse"},                         // full case folding
        {"Cr\u00e8me Br\u00fbl\u00e9e", "creme brulee"},
        {"\u3000x", " x"},          // ideographic space is a wide space
        {"\uff76\uff9e", "\u30ab"}, // half-width katakana ga: widened, voicing mark dropped
        {"\u30ac", "\u30ab"},       // ga: its voicing mark is a nonspacing mark too
        {"x\u00b2 \u2460", "x\u00b2 \u2460"}, // superscripts and circled digits keep their form
        {"\ud55c\uae00", "\ud55c\uae00"},     // Hangul decomposes and composes back
        {"Safari E\u0301CLAIR 12", "safari eclair 12"}, // ASCII around, a mark on an ASCII letter
        {"Visual \u00c6R\u00d8 Pro", "visual \u00e6r\u00f8 pro"},
        {"MAIL \u03a3\u039f\u03a3 X", "mail \u03c3\u03bf\u03c3 x"}, // sigma at a word's end
        {"", ""},
    };
    for (auto [text, expected] : cases) {
        EXPECT_EQ(foldedForSearch(text), expected) << text;
    }
}

TEST_F(FoldingTest, EachOptionFoldsOnlyItsOwnDifference) {
    const char* text = "\u00c9t\u00c9 \uff21";
    EXPECT_EQ(folding(text, FoldingOptions::caseInsensitive), "\u00e9t\u00e9 \uff41");
    EXPECT_EQ(folding(text, FoldingOptions::diacriticInsensitive), "EtE \uff21");
    EXPECT_EQ(folding(text, FoldingOptions::widthInsensitive), "\u00c9t\u00c9 A");
    EXPECT_EQ(folding("e\u0301", FoldingOptions::none), "\u00e9"); // always NFC
}

TEST_F(FoldingTest, TurkishLocaleKeepsDottedAndDotlessIApart) {
    EXPECT_EQ(foldedForSearch("I\u0130"), "ii");
    ScopedLocaleOverride turkish("tr_TR");
    EXPECT_EQ(foldedForSearch("I"), "\u0131");
    EXPECT_EQ(foldedForSearch("\u0130stanbul"), "istanbul");
    EXPECT_EQ(foldedForSearch("I\u0307stanbul"), "istanbul");
    EXPECT_EQ(folding("DIYARBAKIR", FoldingOptions::caseInsensitive, "az"), "d\u0131yarbak\u0131r");
}

TEST_F(FoldingTest, CaseMappingIsLocaleIndependent) {
    ScopedLocaleOverride turkish("tr_TR");
    EXPECT_EQ(lowercased("TITLE \u00c9"), "title \u00e9");
    EXPECT_EQ(uppercased("stra\u00dfe i"), "STRASSE I");
}

// The key of every character as the full folding gives it: beside ASCII, beside itself, before
// a mark that must join it, and in random runs of characters of many scripts.
TEST_F(FoldingTest, SearchKeyIsTheFullFoldingForEveryCharacterAndItsNeighbours) {
    const auto full = [](const std::string& text) {
        return lowercased(folding(text,
                                  FoldingOptions::caseInsensitive |
                                      FoldingOptions::diacriticInsensitive |
                                      FoldingOptions::widthInsensitive,
                                  "en_US"));
    };
    std::vector<std::string> pool{"A", "z", " ", "\u0301", "\u0308", "\u4e2d", "\uff21", "\u3099"};
    int differing = 0;
    for (char32_t character = 0x80; character < 0x800; ++character) {
        const auto one = encodeUTF8(character);
        pool.push_back(one);
        for (const auto& text : {"A" + one + "b", one + one, one + "\u0301", "x " + one + "Y"}) {
            if (foldedForSearch(text) != full(text) && ++differing <= 5) {
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(character);
            }
        }
    }
    std::mt19937 random(7);
    for (int run = 0; run < 20000; ++run) {
        std::string text;
        for (auto length = random() % 8; length > 0; --length) {
            text += pool[random() % pool.size()];
        }
        if (foldedForSearch(text) != full(text) && ++differing <= 5) {
            ADD_FAILURE() << text;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(foldedForSearch("\xc1\xa1"), full("\xc1\xa1")); // overlong
    EXPECT_EQ(foldedForSearch("a\xc3"), full("a\xc3"));       // cut short
}

TEST_F(FoldingTest, IllFormedInputReadsAsReplacementCharacter) {
    EXPECT_EQ(foldedForSearch("A\xff"
                              "B"),
              "a\uFFFDb");
}

} // namespace

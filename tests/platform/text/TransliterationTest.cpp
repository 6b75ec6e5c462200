#include "platform/text/Transliteration.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvello::platform;

namespace {

// Only what lies beyond ASCII is spelt anew; the ASCII around it, and a letter a mark follows,
// must come out as the whole text would.
TEST(TransliterationTest, SpellsLatinLettersInASCIIAndKeepsTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"Safari \u0141\u00f3d\u017a 12", "Safari Lodz 12"},
        {"Cafe\u0301", "Cafe"}, // a mark after an ASCII letter is dropped
        {"\u0301x", "\u0301x"}, // a mark after nothing stays
        {"\u00c6r\u00f8 Pro", "AEro Pro"},
        {"Visual \u0391\u03b8\u03ae\u03bd\u03b1", "Visual \u0391\u03b8\u03ae\u03bd\u03b1"},
        {"Music \u65e5\u672c 2", "Music \u65e5\u672c 2"},
        {"Plain Name", "Plain Name"},
        {"A\xff"
         "B",
         "A\uFFFDB"}, // ill-formed
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(latinASCII(text), expected) << text;
    }
}

} // namespace

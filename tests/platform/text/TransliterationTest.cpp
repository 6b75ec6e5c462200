#include "platform/text/Transliteration.h"

#include <gtest/gtest.h>

#include <unicode/translit.h>

#include <memory>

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
        {"\u00c9clair \u00c9clair  \u0141\u00f3d\u017a ", "Eclair Eclair  Lodz "}, // words again
        {"A\xff"
         "B",
         "A\uFFFDB"}, // ill-formed
        {"", ""},
        {"\u041f\u043e\u0447\u0442\u0430 \u00c9clair", "\u041f\u043e\u0447\u0442\u0430 Eclair"},
        {"\u65e5\u3007", "\u65e50"}, // the one character of another script it spells anew
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(latinASCII(text), expected) << text;
    }
}

// Text of other scripts skips the rules, and words are spelt one at a time: every character of
// the Basic Multilingual Plane comes out as the rules themselves spell it.
TEST(TransliterationTest, AnswersAsTheRulesForEveryCharacter) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> rules(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status));
    int differing = 0;
    for (UChar32 character = 0x80; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) {
            continue;
        }
        // Twice, a space between: a word is spelt apart from the one before it.
        icu::UnicodeString text("a");
        text.append(character).append(UChar32{' '}).append(character).append(UChar32{'b'});
        std::string utf8;
        text.toUTF8String(utf8);
        rules->transliterate(text);
        std::string expected;
        text.toUTF8String(expected);
        if (latinASCII(utf8) != expected && ++differing <= 5) {
            ADD_FAILURE() << "U+" << std::hex << character;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

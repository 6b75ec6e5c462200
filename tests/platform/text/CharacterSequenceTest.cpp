#include "platform/text/CharacterSequence.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(CharacterSequenceTest, PositionsCountCharactersInCanonicalForm) {
    CharacterSequence decomposed("cafe\u0301s");
    ASSERT_EQ(decomposed.size(), 5u);
    EXPECT_EQ(decomposed[3], "\u00e9");
    EXPECT_EQ(decomposed, CharacterSequence("caf\u00e9s"));
    EXPECT_EQ(decomposed.text(), "caf\u00e9s");
    EXPECT_EQ(decomposed.find("\u00e9"), 3u);
    EXPECT_EQ(decomposed.find("c", 1), 5u);
    EXPECT_EQ(decomposed.find("c", 9), 5u);
}

TEST(CharacterSequenceTest, PrefixAndContainmentTakeWholeCharacters) {
    struct Case {
        const char* text;
        const char* other;
        bool prefix;
        bool contained;
    };
    const Case cases[] = {
        {"\u00e9clair", "e\u0301c", true, true}, // canonically equal forms
        {"\u00e9clair", "e", false, false},      // half a character is none
        {"clich\u00e9", "che", false, false},
        {"clich\u00e9", "ch\u00e9", false, true},
        {"abc", "", true, true},
        {"", "a", false, false},
        {"\U0001F468\u200D\U0001F469", "\U0001F468", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.other);
        EXPECT_EQ(hasCharacterPrefix(c.text, c.other), c.prefix);
        EXPECT_EQ(containsCharacters(c.text, c.other), c.contained);
    }
}

} // namespace

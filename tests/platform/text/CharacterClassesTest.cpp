#include "platform/text/CharacterClasses.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(CharacterClassesTest, GeneralCategoryGroups) {
    struct Case {
        char32_t character;
        bool separator, control, format, letterOrNumber, digit;
    };
    const Case cases[] = {
        {U' ', true, false, false, false, false},
        {U'\u00a0', true, false, false, false, false}, // no-break space
        {U'\u2028', true, false, false, false, false}, // line separator
        {U'\t', false, true, false, false, false},
        {U'\u0085', false, true, false, false, false},
        {U'\u200d', false, false, true, false, false}, // zero-width joiner
        {U'\ufeff', false, false, true, false, false},
        {U'a', false, false, false, true, false},
        {U'\u00e9', false, false, false, true, false},
        {U'7', false, false, false, true, true},
        {U'\u0663', false, false, false, true, true},  // Arabic-Indic three
        {U'\u00bd', false, false, false, true, false}, // one half: a number, not a digit
        {U'-', false, false, false, false, false},
        {U'\u0301', false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.character));
        EXPECT_EQ(isSeparatorCharacter(c.character), c.separator);
        EXPECT_EQ(isControlCharacter(c.character), c.control);
        EXPECT_EQ(isFormatCharacter(c.character), c.format);
        EXPECT_EQ(isLetterOrNumber(c.character), c.letterOrNumber);
        EXPECT_EQ(isDecimalDigit(c.character), c.digit);
    }
    EXPECT_TRUE(isNonspacingMark(U'\u0301'));
    EXPECT_FALSE(isLetterOrNumber(char32_t{0x110000}));
}

} // namespace

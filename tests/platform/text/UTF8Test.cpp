#include "platform/text/UTF8.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(UTF8Test, WellFormedTextRoundTrips) {
    std::string text = "a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(decodeUTF8(text), (std::u32string{U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}));
    EXPECT_EQ(encodeUTF8(decodeUTF8(text)), text);
    EXPECT_TRUE(isValidUTF8(text));
    EXPECT_EQ(decodeUTF16(encodeUTF16(text)), text);
    EXPECT_EQ(encodeUTF16(text).size(), 5u); // the emoji takes a surrogate pair
}

TEST(UTF8Test, IllFormedPartsBecomeOneReplacementEach) {
    struct Case {
        std::string bytes;
        std::u32string scalars;
    };
    const Case cases[] = {
        {"a\x80"
         "b",
         U"a\uFFFDb"},       // lone continuation byte
        {"\xC3", U"\uFFFD"}, // truncated at the end
        {"\xE2\x82"
         "x",
         U"\uFFFDx"},                            // truncated three-byte form: one replacement
        {"\xC0\xAF", U"\uFFFD\uFFFD"},           // overlong encoding of "/"
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},    // above U+10FFFF
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)}, // NUL is well formed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decodeUTF8(c.bytes), c.scalars);
        EXPECT_EQ(validUTF8(c.bytes), encodeUTF8(c.scalars));
        EXPECT_EQ(isValidUTF8(c.bytes), c.bytes == encodeUTF8(c.scalars));
    }
}

TEST(UTF8Test, InvalidScalarsAndUnpairedSurrogatesAreReplaced) {
    EXPECT_EQ(encodeUTF8(char32_t{0xD800}), "\uFFFD");
    EXPECT_EQ(encodeUTF8(char32_t{0x110000}), "\uFFFD");
    EXPECT_EQ(decodeUTF16(u"a\xD83D"
                          "b"),
              "a\uFFFDb");
    EXPECT_EQ(decodeUTF16(std::u16string{char16_t(0xDE00)}), "\uFFFD");
}

} // namespace

#include "foundation/views/BadgeText.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvello;
using platform::FontDesign;
using platform::FontSpec;
using platform::FontWeight;

namespace {

class BadgeTextTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ensureApplication(); }
};

TEST_F(BadgeTextTest, NormalisingUpperCasesOnlyASingleASCIILetter) {
    const std::pair<const char*, const char*> cases[] = {
        {" q ", "Q"}, {"z", "Z"},     {"\n 3\t", "3"}, {"ab", "ab"}, {"a1", "a1"},
        {"é", "é"},   {"99+", "99+"}, {"  ", ""},      {"", ""},
    };
    for (auto [text, expected] : cases) {
        EXPECT_EQ(normalizedBadgeText(text), expected) << text;
    }
}

TEST_F(BadgeTextTest, FontRuleBySortOfText) {
    auto rounded = [](double size, FontWeight weight) {
        return FontSpec{FontDesign::rounded, weight, size, false};
    };
    const std::tuple<const char*, double, FontSpec> cases[] = {
        {"A", 11, rounded(10.5, FontWeight::semibold)},
        {" x ", 11, rounded(10.5, FontWeight::semibold)},
        {"b", 8, rounded(8, FontWeight::semibold)},
        {"42", 11, FontSpec{FontDesign::standard, FontWeight::bold, 11, true}},
        {"99+", 11, rounded(11, FontWeight::bold)},
        {"!", 11, rounded(11, FontWeight::bold)},
        {"ab", 11, rounded(11, FontWeight::bold)},
        {"é", 11, rounded(11, FontWeight::bold)},
        {"", 11, rounded(11, FontWeight::bold)},
    };
    for (const auto& [text, size, expected] : cases) {
        EXPECT_EQ(makeNotificationBadgeFont(text, size), expected) << text;
    }
}

TEST_F(BadgeTextTest, SizeIsSixteenHighAndGrowsWithTheText) {
    for (auto text : {std::optional<std::string>(), std::optional<std::string>(""),
                      std::optional<std::string>(" \n ")}) {
        EXPECT_EQ(notificationBadgeSize(text), QSizeF(0, 0));
    }
    auto expectedSize = [](const char* text) {
        platform::TextLine line({text, notificationBadgeTextFont(), {}});
        return QSizeF(std::max(std::ceil(std::ceil(line.typographicWidth()) + 10), 16.0), 16);
    };
    for (const char* text : {"1", "A", "!", "99+", "12345", "New"}) {
        EXPECT_EQ(notificationBadgeSize(text), expectedSize(text)) << text;
    }
    EXPECT_EQ(notificationBadgeSize(" A "), expectedSize("A"));
    EXPECT_EQ(notificationBadgeSize("!"), QSizeF(16, 16)) << "the floor";
    EXPECT_LE(notificationBadgeSize("1").width(), 18) << "one character stays nearly round";
    EXPECT_GT(notificationBadgeSize("99+").width(), notificationBadgeSize("9").width() + 8);
    EXPECT_EQ(notificationBadgeSize("1111"), notificationBadgeSize("8888"))
        << "counts of one length are one width";
}

TEST_F(BadgeTextTest, AttributedStringKeepsTextFontAndColour) {
    auto font = makeNotificationBadgeFont("a", 11);
    auto text = makeBadgeAttributedString(" a ", font, TarvelloPalette::invertedBadgeTextColor());
    EXPECT_EQ(text.text, " a ");
    EXPECT_EQ(text.font, font);
    EXPECT_EQ(text.color, TarvelloPalette::invertedBadgeTextColor());
}

} // namespace

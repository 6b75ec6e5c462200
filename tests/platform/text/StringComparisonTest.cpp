#include "platform/text/StringComparison.h"

#include "platform/text/CurrentLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tarvello::platform;

namespace {

TEST(StringComparisonTest, StandardOrderComparesDigitRunsByValueIgnoringCase) {
    ScopedLocaleOverride locale("en_US");
    std::vector<std::string> names{"file10", "File2",   "file1",        "apple",
                                   "Banana", "file02b", "\u00e9t\u00e9"};
    std::stable_sort(names.begin(), names.end(), [](const auto& left, const auto& right) {
        return localizedStandardCompare(left, right) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "Banana", "\u00e9t\u00e9", "file1", "File2",
                                               "file02b", "file10"}));
    EXPECT_EQ(localizedStandardCompare("Key", "key"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedStandardCompare("caf\u00e9", "cafe\u0301"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedStandardCompare("cafe", "caf\u00e9"), std::weak_ordering::less);
}

TEST(StringComparisonTest, CaseInsensitiveOrderComparesDigitsAsCharacters) {
    ScopedLocaleOverride locale("en_US");
    EXPECT_EQ(localizedCaseInsensitiveCompare("file10", "file2"), std::weak_ordering::less);
    EXPECT_EQ(localizedCaseInsensitiveCompare("ABC", "abc"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedCaseInsensitiveCompare("b", "A"), std::weak_ordering::greater);
}

TEST(StringComparisonTest, PosixLocaleStillIgnoresCase) {
    ScopedLocaleOverride locale("en_US_POSIX");
    EXPECT_EQ(localizedStandardCompare("Key", "key"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedCaseInsensitiveCompare("b", "A"), std::weak_ordering::greater);
    EXPECT_EQ(localizedStandardCompare("disk2", "disk10"), std::weak_ordering::less);
}

TEST(StringComparisonTest, FollowsTheCurrentLocale) {
    ScopedLocaleOverride german("de_DE");
    EXPECT_EQ(localizedStandardCompare("\u00e4pfel", "zebra"), std::weak_ordering::less);
    ScopedLocaleOverride swedish("sv_SE");
    EXPECT_EQ(localizedStandardCompare("\u00e4pfel", "zebra"), std::weak_ordering::greater);
    EXPECT_EQ(localizedCaseInsensitiveCompare("\u00e4", "z", "de"), std::weak_ordering::less);
}

} // namespace

TEST(StringComparisonTest, SortKeysOrderAsTheCaseInsensitiveComparison) {
    const char* const texts[] = {"notes", "Notes", "NOTES",  "Éclair", "eclair",
                                 "Zed",   "zed",   "file10", "file2",  "",
                                 "Ärger", "Arzt",  "ß",      "ss",     "a\u0301"};
    for (const char* locale : {"en_US", "sv_SE", "tr_TR"}) {
        for (const char* left : texts) {
            for (const char* right : texts) {
                auto keys = localizedCaseInsensitiveSortKey(left, locale) <=>
                            localizedCaseInsensitiveSortKey(right, locale);
                EXPECT_EQ(keys, localizedCaseInsensitiveCompare(left, right, locale))
                    << locale << ": " << left << " / " << right;
            }
        }
    }
}

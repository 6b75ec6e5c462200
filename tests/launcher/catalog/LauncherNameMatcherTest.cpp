#include "launcher/catalog/LauncherNameMatcher.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"

#include <gtest/gtest.h>

using namespace tarvello;
using Tier = LauncherNameMatcher::Tier;
using Match = LauncherNameMatcher::Match;

namespace {

class LauncherNameMatcherTest : public ::testing::Test {
protected:
    platform::ScopedLocaleOverride locale{"en_US"};
};

TEST_F(LauncherNameMatcherTest, TiersAndCompactness) {
    struct Case {
        const char* query;
        const char* name;
        std::optional<Match> expected;
    };
    const Case cases[] = {
        {"", "Visual Studio Code", Match{Tier::prefix, 0}},
        {"", "", Match{Tier::prefix, 0}},
        {"\u0301", "Notes", Match{Tier::prefix, 0}}, // folds to nothing
        {"a", "", std::nullopt},
        {"a", "\u0301", std::nullopt},
        {"Éclair", "eclair", Match{Tier::exact, 0}},
        {"e\u0301clair", "\u00c9CLAIR", Match{Tier::exact, 0}},
        {"Notes", "\uff2e\uff4f\uff54\uff45\uff53", Match{Tier::exact, 0}}, // full-width
        {"vis", "Visual Studio Code", Match{Tier::prefix, 0}},
        {"vsc", "Visual Studio Code", Match{Tier::wordInitials, 0}},
        {" vs", "Visual Studio Code", Match{Tier::wordInitials, 0}},
        {"c", "Visual Studio Code", Match{Tier::substring, 0}},
        {"Code", "Visual Studio Code", Match{Tier::substring, 0}},
        {"vs code", "Visual Studio Code", Match{Tier::subsequence, 0.5625}},
        {"ghd", "Git-Hub Desktop", Match{Tier::wordInitials, 0}},
        {"mab", "my-app_beta", Match{Tier::wordInitials, 0}},
        {"ba", "ab", std::nullopt},
        {"aa", "a", std::nullopt},
        {"  ", "Font  Book", Match{Tier::substring, 0}},
        {"  ", "Font Book", std::nullopt},
        {"\n", "Notes", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LauncherNameMatcher::match(c.query, c.name), c.expected)
            << "'" << c.query << "' in '" << c.name << "'";
    }
}

TEST_F(LauncherNameMatcherTest, SubsequenceCompactnessIsGreedyAndFallsWithLateStartsAndGaps) {
    EXPECT_DOUBLE_EQ(*LauncherNameMatcher::subsequenceCompactness("vscode", "visualstudiocode"),
                     0.5625);
    EXPECT_NEAR(*LauncherNameMatcher::subsequenceCompactness("ac", "abc"), 0.7667, 1e-4);
    EXPECT_DOUBLE_EQ(*LauncherNameMatcher::subsequenceCompactness("mal", "terminal"), 0.495);
    EXPECT_DOUBLE_EQ(*LauncherNameMatcher::subsequenceCompactness("ab", "abc"), 1.0);
    // The first character binds to its earliest occurrence even when a tighter run lies later.
    EXPECT_DOUBLE_EQ(*LauncherNameMatcher::subsequenceCompactness("ab", "axxab"),
                     0.3 + 0.7 * 2.0 / 5.0);
    EXPECT_EQ(LauncherNameMatcher::subsequenceCompactness("", "abc"), std::nullopt);
    EXPECT_EQ(LauncherNameMatcher::subsequenceCompactness("abcd", "abc"), std::nullopt);
}

TEST_F(LauncherNameMatcherTest, CharactersAreUserPerceivedCharacters) {
    // A flag is one character of two scalars: half of it is no prefix and no subsequence.
    EXPECT_EQ(LauncherNameMatcher::match("\U0001F1E9", "\U0001F1E9\U0001F1EA Notes"), std::nullopt);
    EXPECT_EQ(LauncherNameMatcher::match("\U0001F1E9\U0001F1EA", "\U0001F1E9\U0001F1EA Notes"),
              (Match{Tier::prefix, 0}));
    // Initials take whole characters: "🇩🇪 Notes" has the initials "🇩🇪n".
    EXPECT_EQ(LauncherNameMatcher::wordInitials("\U0001F1E9\U0001F1EA notes"),
              "\U0001F1E9\U0001F1EAn");
    EXPECT_EQ(*LauncherNameMatcher::subsequenceCompactness("\u00e9t\u00e9", "\u00e9t\u00e9"), 1.0);
}

TEST_F(LauncherNameMatcherTest, WordInitialsSplitAtEverySeparator) {
    EXPECT_EQ(LauncherNameMatcher::wordInitials("visual studio code"), "vsc");
    EXPECT_EQ(LauncherNameMatcher::wordInitials("--a..b//c++d&&e::f  g\u3000h"), "abcdefgh");
    EXPECT_EQ(LauncherNameMatcher::wordInitials("--a..b//c++d&&e::f  g\th\v"), "abcdefgh");
    EXPECT_EQ(LauncherNameMatcher::wordInitials("  "), "");
    EXPECT_EQ(LauncherNameMatcher::removingWhitespace(" a b\tc\n\u00a0d "), "abcd");
    EXPECT_EQ(LauncherNameMatcher::removingWhitespace(" a b\tc\r\n\vd\f"), "abcd");
}

TEST_F(LauncherNameMatcherTest, NormalisationIsTheLocaleFoldingForPlainTextToo) {
    const char* const texts[] = {"Visual Studio Code", "IINA", "iTerm2 - Beta_1.0", "\r\nI\t",
                                 "Caf\u00e9 \uff29",   ""};
    for (const char* locale : {"en_US", "tr_TR", "az_AZ", "de_DE"}) {
        platform::ScopedLocaleOverride pinned{locale};
        for (const char* text : texts) {
            EXPECT_EQ(LauncherNameMatcher::normalised(text), platform::foldedForSearch(text))
                << locale << ": " << text;
        }
    }
}

// Where "I" folds to the dotless i, a name still matches what its plain folding matches, and
// Latin letters without a decomposition match their ASCII spelling.
TEST_F(LauncherNameMatcherTest, EitherFoldingAndTheASCIISpellingMatch) {
    struct Case {
        const char* locale;
        const char* query;
        const char* name;
        std::optional<Match> expected;
    };
    const Case cases[] = {
        {"tr_TR", "in", "Instagram", Match{Tier::prefix, 0}},
        {"TR_TR", "in", "Instagram", Match{Tier::prefix, 0}},
        {"tur_TR", "ii", "IINA", Match{Tier::prefix, 0}},
        {"az_AZ", "\u0131\u0131", "IINA", Match{Tier::prefix, 0}},
        {"tr_TR", "\u0131n", "Instagram", Match{Tier::prefix, 0}},
        {"tr_TR", "iina", "IINA", Match{Tier::exact, 0}},
        {"en_US", "\u0131\u0131", "IINA", std::nullopt},
        {"en_US", "lodz", "\u0141\u00f3d\u017a", Match{Tier::exact, 0}},
        {"en_US", "\u0142od", "\u0141\u00f3d\u017a", Match{Tier::prefix, 0}},
        {"en_US", "o", "\u00d8resund", Match{Tier::prefix, 0}},
        {"en_US", "ae", "\u00c6sir Tools", Match{Tier::prefix, 0}},
        {"en_US", "st", "Stra\u00dfe Tool", Match{Tier::prefix, 0}},
        {"en_US", "strasse", "Stra\u00dfe", Match{Tier::exact, 0}},
        {"en_US", "ot", "\u00d8resund Tools", Match{Tier::wordInitials, 0}},
        {"en_US", "mail", "\u041f\u043e\u0447\u0442\u0430", std::nullopt},
    };
    for (const auto& c : cases) {
        platform::ScopedLocaleOverride pinned{c.locale};
        EXPECT_EQ(LauncherNameMatcher::match(c.query, c.name), c.expected)
            << c.locale << ": '" << c.query << "' in '" << c.name << "'";
    }
}

TEST_F(LauncherNameMatcherTest, PreparedNamesMatchAsTheirTexts) {
    const char* const names[] = {
        "Visual Studio Code", "\U0001F1E9\U0001F1EA Notes", "a\r\nb", "\u00c9clair",
        "Font  Book",         "\u0141\u00f3d\u017a"};
    const char* const queries[] = {"",     "v", "vsc", "\U0001F1E9", "\U0001F1E9\U0001F1EA",
                                   "\r",   "b", "ecl", "  ",         "od",
                                   "notes"};
    for (const char* name : names) {
        LauncherNameMatcher::PreparedName prepared(name);
        for (const char* query : queries) {
            LauncherNameMatcher::PreparedQuery typed(query);
            EXPECT_EQ(LauncherNameMatcher::match(typed, prepared),
                      LauncherNameMatcher::match(query, name))
                << "'" << query << "' in '" << name << "'";
        }
    }
}

// A search settles most names from their summary alone: it must answer as the full match does,
// for one-character queries against one-byte names and under a Turkic locale too.
TEST_F(LauncherNameMatcherTest, SummarisedMatchesAnswerAsTheFullMatch) {
    const char* const names[] = {
        "a",
        "A",
        "",
        " ",
        "Notes",
        "Visual Studio Code",
        "Font  Book",
        "my-app_beta",
        "ab",
        "IINA",
        "Instagram",
        "Caf\u00e9",
        "Stra\u00dfe",
        "\u00d8resund Tools",
        "\u0141\u00f3d\u017a",
        "a\r\nb",
        "\U0001F1E9\U0001F1EA Notes",
    };
    const char* const queries[] = {
        "",       " ",      "a",    "A",  "n",  "s",  "t",    "o",  "i",          "I",
        "\u0131", "in",     "vsc",  "ab", "ba", "aa", "  ",   "\n", "\r",         "b",
        "\u00e9", "\u00f8", "lodz", "st", "ot", "fb", "book", "e",  "\U0001F1E9",
    };
    for (const char* locale : {"en_US", "tr_TR"}) {
        platform::ScopedLocaleOverride pinned{locale};
        for (const char* name : names) {
            LauncherNameMatcher::PreparedName prepared(name);
            std::string texts = "earlier names";
            const auto summary = prepared.summary(texts);
            for (const char* query : queries) {
                LauncherNameMatcher::PreparedQuery typed(query);
                EXPECT_EQ(LauncherNameMatcher::match(typed, summary, texts, &prepared),
                          LauncherNameMatcher::match(typed, prepared))
                    << locale << ": '" << query << "' in '" << name << "'";
                // A plain name's texts alone answer any query.
                if (summary.plain) {
                    EXPECT_EQ(LauncherNameMatcher::match(typed, summary, texts, nullptr),
                              LauncherNameMatcher::match(typed, prepared))
                        << locale << ": '" << query << "' in plain '" << name << "'";
                }
            }
        }
    }
}

TEST_F(LauncherNameMatcherTest, AQueryNarrowsThePreviousOneOnlyWhenEveryMatchCarriesOver) {
    using Query = LauncherNameMatcher::PreparedQuery;
    struct Case {
        const char* previous;
        const char* current;
        bool narrows;
    };
    const Case cases[] = {
        {"", "s", true},
        {"s", "sa", true},
        {"sa", "s", false},
        {"s", "x", false},
        {" ", " v", false}, // white space alone matches less
        {"v", "v s", true},
        {"e", "e\u0301", true},
        {"\U0001F1E9", "\U0001F1E9\U0001F1EA", false}, // half a flag is another character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Query(c.current).narrows(Query(c.previous)), c.narrows)
            << "'" << c.previous << "' then '" << c.current << "'";
    }
    Query english("in");
    platform::ScopedLocaleOverride turkish{"tr_TR"};
    EXPECT_FALSE(Query("ins").narrows(english));
}

TEST_F(LauncherNameMatcherTest, TiersFromRawValues) {
    EXPECT_EQ(LauncherNameMatcher::tierFromRawValue(0), Tier::exact);
    EXPECT_EQ(LauncherNameMatcher::tierFromRawValue(4), Tier::subsequence);
    EXPECT_EQ(LauncherNameMatcher::tierFromRawValue(5), std::nullopt);
    EXPECT_EQ(LauncherNameMatcher::tierFromRawValue(-1), std::nullopt);
}

} // namespace

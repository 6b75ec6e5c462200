#include "launcher/catalog/LauncherNameTextWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace tarvello;

namespace {

// More texts than a distance in a pair's list holds in one unit, and a pair held only by the
// first and the last of them; every run's finds against a plain search of each text.
TEST(LauncherNameTextWalkTest, RunsAreFoundInEveryTextHoldingThemHoweverFarApart) {
    constexpr std::uint32_t count = 70002;
    std::vector<std::string> texts;
    LauncherNameTextWalk walk;
    walk.reserve(count, count * 8);
    for (std::uint32_t index = 0; index < count; ++index) {
        texts.push_back((index == 0 || index == count - 1 ? "qz" : "ab") + std::to_string(index));
        walk.add(LauncherNameMatcher::CharacterText(texts.back()), index);
    }
    walk.finish(true);
    // Runs of several pairs, some repeated, whose rarest lists are alike or far apart in length.
    for (const char* run : {"qz", "z0", "z70001", "ab", "ab1", "b12", "699", "99", "qa", "x",
                            "9999", "1212", "2121", "ab12", "0001", "6996", "b6999"}) {
        std::vector<std::uint32_t> expected;
        for (std::uint32_t index = 0; index < count; ++index) {
            if (texts[index].find(run) != std::string::npos) {
                expected.push_back(index);
            }
        }
        std::vector<std::uint32_t> found;
        if (auto coded = walk.coded(LauncherNameMatcher::CharacterText(run))) {
            walk.forEachHolding(coded->text, [&](std::uint32_t name) { found.push_back(name); });
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << run;
        // Among the texts holding the run's beginning, as an earlier walk found them: whichever
        // is read, those or the texts holding the run's rarest pair, the finds are the same.
        const std::string beginning(run, std::max<std::size_t>(1, std::strlen(run) - 1));
        std::vector<std::uint32_t> among;
        for (std::uint32_t index = 0; index < count; ++index) {
            if (texts[index].find(beginning) != std::string::npos) {
                among.push_back(index);
            }
        }
        found.clear();
        if (auto coded = walk.coded(LauncherNameMatcher::CharacterText(run))) {
            walk.forEachTextHolding(
                coded->text, [&](std::uint32_t index) { found.push_back(index); }, &among);
        }
        EXPECT_EQ(found, expected) << run << " among the finds for " << beginning;
    }
}

// Texts sharing beginnings of every length, in blocks some of which lack a query's bytes, and
// the same texts read among the finds of an earlier walk: every subsequence's finds, with the
// characters its earliest binding takes, against a plain greedy search of each text.
TEST(LauncherNameTextWalkTest, SubsequencesAreFoundWithTheirEarliestBindingWhateverTheTextsShare) {
    std::vector<std::string> texts;
    for (const char* beginning : {"aab", "abab", "abc", "abcab", "b", "ba", "bca", "cab"}) {
        for (int index = 0; index < 40; ++index) {
            texts.push_back(beginning + std::string(static_cast<std::size_t>(index % 4), 'x') +
                            std::to_string(index * 7));
        }
    }
    std::sort(texts.begin(), texts.end());
    LauncherNameTextWalk walk;
    for (std::uint32_t index = 0; index < texts.size(); ++index) {
        walk.add(LauncherNameMatcher::CharacterText(texts[index]), index);
    }
    walk.finish(true);
    const auto greedy = [](const std::string& text, std::string_view subsequence) {
        std::vector<std::size_t> bound;
        for (std::size_t at = 0; bound.size() < subsequence.size() && at < text.size(); ++at) {
            if (text[at] == subsequence[bound.size()]) {
                bound.push_back(at);
            }
        }
        return bound.size() == subsequence.size()
                   ? std::optional(std::pair(bound.front(), bound.back()))
                   : std::nullopt;
    };
    using Find = std::tuple<std::uint32_t, std::size_t, std::size_t>;
    for (const char* subsequence :
         {"ab", "abc", "ba", "bab", "aa", "cb", "x1", "b2", "axx4", "q"}) {
        std::vector<Find> expected;
        for (std::uint32_t index = 0; index < texts.size(); ++index) {
            if (auto bound = greedy(texts[index], subsequence)) {
                expected.emplace_back(index, bound->first, bound->second);
            }
        }
        std::vector<Find> found;
        walk.forEachTextHoldingInOrder(
            subsequence, [&](std::uint32_t index, std::size_t first, std::size_t last) {
                found.emplace_back(index, first, last);
            });
        EXPECT_EQ(found, expected) << subsequence;
        std::vector<std::uint32_t> among(texts.size());
        std::iota(among.begin(), among.end(), 0);
        found.clear();
        walk.forEachTextHoldingInOrder(
            subsequence,
            [&](std::uint32_t index, std::size_t first, std::size_t last) {
                found.emplace_back(index, first, last);
            },
            &among);
        EXPECT_EQ(found, expected) << subsequence << " among earlier finds";
        // Over part of the texts, starting and ending inside blocks or with the texts starting
        // with the subsequence's first character; and outside those, only the texts holding
        // two of its characters side by side.
        const auto starting = walk.textsStartingWith(subsequence[0]);
        ASSERT_TRUE(starting) << subsequence;
        for (const auto& range : {std::pair<std::size_t, std::size_t>{7, 250}, *starting}) {
            const auto [begin, end] = range;
            std::vector<Find> within;
            std::copy_if(expected.begin(), expected.end(), std::back_inserter(within),
                         [&](const Find& find) {
                             return std::get<0>(find) >= range.first &&
                                    std::get<0>(find) < range.second;
                         });
            found.clear();
            walk.forEachTextHoldingInOrderWithin(
                subsequence, begin, end,
                [&](std::uint32_t index, std::size_t first, std::size_t last) {
                    found.emplace_back(index, first, last);
                });
            EXPECT_EQ(found, within) << subsequence << " within " << begin << ".." << end;
        }
    }
}

// A text lacking a byte of the run stands between one holding it and one sharing the lacking
// text's beginning: what the walk read of the first does not answer for the last.
TEST(LauncherNameTextWalkTest, ARunIsLookedForAnewAfterATextLackingItsBytes) {
    LauncherNameTextWalk walk;
    const std::vector<std::string> texts{"ab", "cd", "cdba", "cdbab"};
    for (std::uint32_t index = 0; index < texts.size(); ++index) {
        walk.add(std::string_view(texts[index]), index);
    }
    walk.finish();
    std::vector<std::uint32_t> found;
    walk.forEachHolding("ab", [&](std::uint32_t name) { found.push_back(name); });
    EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 3}));
}

// Texts of every length from 1 to 80 bytes, six of each (or `copies`), drawn from a few bytes, in a
// walk that keeps each followed by the next one's bytes.
struct DrawnTexts {
    DrawnTexts(unsigned seed, std::string bytes, bool withPairs, int copies = 6)
        : random(seed), letters(std::move(bytes)) {
        for (std::size_t length = 1; length <= 80; ++length) {
            for (int copy = 0; copy < copies; ++copy) {
                texts.push_back(draw(length));
            }
        }
        for (std::uint32_t index = 0; index < texts.size(); ++index) {
            walk.add(std::string_view(texts[index]), index);
        }
        walk.finish(withPairs);
    }
    std::string draw(std::size_t length) {
        std::string text;
        for (std::size_t at = 0; at < length; ++at) {
            text +=
                letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
        }
        return text;
    }

    std::mt19937 random;
    std::string letters;
    std::vector<std::string> texts;
    LauncherNameTextWalk walk;
};

using Find = std::tuple<std::uint32_t, std::size_t, std::size_t>;

// Each text holding `subsequence` in order, with its earliest binding, read byte by byte.
std::vector<Find> bindingsReadByteByByte(const std::vector<std::string>& texts,
                                         std::string_view subsequence) {
    std::vector<Find> bindings;
    for (std::uint32_t index = 0; index < texts.size(); ++index) {
        std::size_t first = 0;
        std::size_t bound = 0;
        for (std::size_t at = 0; at < texts[index].size() && bound < subsequence.size(); ++at) {
            if (texts[index][at] == subsequence[bound]) {
                first = bound == 0 ? at : first;
                if (++bound == subsequence.size()) {
                    bindings.emplace_back(index, first, at);
                }
            }
        }
    }
    return bindings;
}

// Each text holding `run` side by side, found by a plain search.
std::vector<std::uint32_t> textsHoldingRun(const std::vector<std::string>& texts,
                                           std::string_view run) {
    std::vector<std::uint32_t> holding;
    for (std::uint32_t index = 0; index < texts.size(); ++index) {
        if (texts[index].find(run) != std::string::npos) {
            holding.push_back(index);
        }
    }
    return holding;
}

// Texts of every length around 16 and 64 bytes, of a few letters and bytes beyond ASCII (as
// characters take codes there), each followed in the store by the next one's bytes, and
// subsequences short and long: every walk binds them as a byte-by-byte reading does.
TEST(LauncherNameTextWalkTest, SubsequencesBindAlikeInTextsOfAnyLength) {
    DrawnTexts drawn(7, "abc\x81\xfe", false);
    for (std::size_t length : {1, 2, 3, 5, 8, 15, 16, 17, 20, 40}) {
        for (int copy = 0; copy < 4; ++copy) {
            const auto subsequence = drawn.draw(length);
            std::vector<Find> found;
            drawn.walk.forEachTextHoldingInOrder(
                subsequence, [&](std::uint32_t index, std::size_t first, std::size_t last) {
                    found.emplace_back(index, first, last);
                });
            EXPECT_EQ(found, bindingsReadByteByByte(drawn.texts, subsequence))
                << length << " bytes, copy " << copy;
        }
    }
}

// Enough texts that a walk of them all, and a read of a list of them all, is shared with the
// read partner: the finds are a lone reader's, in ascending order, whatever part each is in.
// Runs are walked in the walk without pairs, and read by their rarest pair in the other.
TEST(LauncherNameTextWalkTest, AReadSharedWithThePartnerFindsWhatALoneReaderFinds) {
    DrawnTexts drawn(5, "abcd", false, 150);
    DrawnTexts withPairs(5, "abcd", true, 150);
    ASSERT_GE(drawn.texts.size(), 12000U);
    std::vector<std::uint32_t> all(drawn.texts.size());
    std::iota(all.begin(), all.end(), 0U);
    for (std::size_t length : {1, 3, 9, 30}) {
        const auto subsequence = drawn.draw(length);
        const auto expected = bindingsReadByteByByte(drawn.texts, subsequence);
        for (const auto* among : {static_cast<std::vector<std::uint32_t>*>(nullptr), &all}) {
            std::vector<Find> found;
            drawn.walk.forEachTextHoldingInOrder(
                subsequence,
                [&](std::uint32_t index, std::size_t first, std::size_t last) {
                    found.emplace_back(index, first, last);
                },
                among);
            EXPECT_EQ(found, expected) << length << " bytes, " << (among ? "among all" : "walked");
        }
    }
    for (std::size_t length : {1, 3, 5}) {
        const auto run = drawn.draw(length);
        const auto expected = textsHoldingRun(drawn.texts, run);
        std::vector<std::uint32_t> walked;
        drawn.walk.forEachTextHolding(run, [&](std::uint32_t index) { walked.push_back(index); });
        EXPECT_EQ(walked, expected) << run << " walked";
        std::vector<std::uint32_t> byPair;
        withPairs.walk.forEachTextHolding(
            run, [&](std::uint32_t index) { byPair.push_back(index); }, &all);
        EXPECT_EQ(byPair, expected) << run << " by its rarest pair";
    }
}

// Runs of every length in texts of every length from few letters, so that a run's first two bytes
// stand at every place of the 16 read at a time and its rest often differs: read among all texts
// and by the run's rarest pair, the finds are those of a plain search.
TEST(LauncherNameTextWalkTest, RunsAreFoundAlikeInTextsOfAnyLength) {
    DrawnTexts drawn(11, "ab\x81", true);
    const auto& texts = drawn.texts;
    const auto& walk = drawn.walk;
    std::vector<std::uint32_t> all(texts.size());
    std::iota(all.begin(), all.end(), 0U);
    for (std::size_t length : {1, 2, 3, 4, 6, 9, 15, 16, 17, 18}) {
        for (int copy = 0; copy < 4; ++copy) {
            const auto run = drawn.draw(length);
            const auto expected = textsHoldingRun(texts, run);
            std::vector<std::uint32_t> found;
            walk.forEachTextHolding(
                run, [&](std::uint32_t index) { found.push_back(index); }, &all);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << length << " bytes, copy " << copy;
        }
    }
}

// Texts of letters and digits, few holding any one pair, and texts holding "fir" or "fifi" from
// one to ten characters on, closely or not (after as many "z", so that "zz" is common): outside the
// texts starting with a query's first character, every text binding it within the span allowed from
// where that character first stands (the same span anywhere, or a longer one near the beginning:
// settled by the first bytes kept, or reaching past them) is found, with its earliest binding, and
// nothing else is.
TEST(LauncherNameTextWalkTest, InOrderMatchesCloseEnoughElsewhereAreFoundThroughTheirPairs) {
    std::mt19937 random(3);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> texts;
    for (int index = 0; index < 2000; ++index) {
        std::string text(3 + random() % 12, ' ');
        for (auto& character : text) {
            character = letters[random() % letters.size()];
        }
        texts.push_back(text);
    }
    for (std::size_t place = 0; place <= 10; ++place) {
        for (const char* body : {"fir", "fxir", "fixr", "fxxir", "fxixr", "fifi", "fxifi", "fi"}) {
            texts.push_back(std::string(place, 'z') + body + std::to_string(place));
        }
    }
    std::sort(texts.begin(), texts.end());
    LauncherNameTextWalk walk;
    for (std::uint32_t index = 0; index < texts.size(); ++index) {
        walk.add(LauncherNameMatcher::CharacterText(texts[index]), index);
    }
    walk.finish(true, true);
    using Find = std::tuple<std::uint32_t, std::size_t, std::size_t>;
    for (const std::string query : {"fir", "fifi", "fi", "z9a", "zzq"}) {
        const auto n = query.size();
        const auto starting = walk.textsStartingWith(query[0]);
        ASSERT_TRUE(starting) << query;
        std::vector<Find> expected;
        for (std::uint32_t index = 0; index < texts.size(); ++index) {
            std::size_t first = 0;
            std::size_t last = 0;
            std::size_t bound = 0;
            for (std::size_t at = 0; bound < n && at < texts[index].size(); ++at) {
                if (texts[index][at] == query[bound]) {
                    first = bound == 0 ? at : first;
                    last = at;
                    ++bound;
                }
            }
            if (bound == n && (index < starting->first || index >= starting->second)) {
                expected.emplace_back(index, first, last);
            }
        }
        std::set<std::string> pairs;
        for (std::size_t at = 1; at < n; ++at) {
            pairs.insert(query.substr(at - 1, 2));
        }
        const auto repeated = n - 1 - pairs.size();
        using Spans = std::function<std::size_t(std::size_t)>;
        const std::pair<const char*, Spans> allowed[] = {
            {"a run", [&](std::size_t) { return n; }},
            {"one more", [&](std::size_t) { return n + 1; }},
            {"one more near", [&](std::size_t place) { return place <= 2 ? n + 1 : n; }},
            {"one more up to the last place kept",
             [&](std::size_t place) { return place <= 7 ? n + 1 : n; }},
            {"two more near, one more on", [&](std::size_t place) {
                 return place <= 3 ? n + 2 : place <= 9 ? n + 1 : n;
             }}};
        for (const auto& [name, longestSpan] : allowed) {
            std::vector<Find> found;
            const bool walked = walk.forEachTextHoldingInOrderCompactly(
                query, longestSpan, starting->first, starting->second, texts.size(),
                [&](std::uint32_t index, std::size_t first, std::size_t last) {
                    found.emplace_back(index, first, last);
                });
            // Pairs tell nothing when the span allows fewer side by side than the query repeats.
            if (longestSpan(1) + repeated >= 2 * n - 1) {
                EXPECT_FALSE(walked) << query << ", " << name;
                EXPECT_TRUE(found.empty());
                continue;
            }
            ASSERT_TRUE(walked) << query << ", " << name;
            std::sort(found.begin(), found.end());
            for (const auto& find : found) {
                EXPECT_NE(std::find(expected.begin(), expected.end(), find), expected.end())
                    << query << ", " << name << ": " << texts[std::get<0>(find)];
            }
            for (const auto& find : expected) {
                const auto [index, first, last] = find;
                if (last - first + 1 <= longestSpan(first)) {
                    EXPECT_NE(std::find(found.begin(), found.end(), find), found.end())
                        << query << ", " << name << ": " << texts[index];
                }
            }
        }
        EXPECT_FALSE(walk.forEachTextHoldingInOrderCompactly(
            query, [&](std::size_t) { return n; }, starting->first, starting->second, 0,
            [](std::uint32_t, std::size_t, std::size_t) { FAIL(); }))
            << query;
    }
}

// Texts starting with one character stand together only when the texts are in byte order: a
// walk over texts in another order has no range for a character whose texts lie apart.
TEST(LauncherNameTextWalkTest, TextsStartingWithACharacterAreARangeOnlyWhileTheyStandTogether) {
    LauncherNameTextWalk walk;
    std::uint32_t name = 0;
    for (const char* text : {"ab", "ac", "b", "ad", "c", "cd"}) {
        walk.add(LauncherNameMatcher::CharacterText(text), name++);
    }
    walk.finish(true);
    EXPECT_EQ(walk.textsStartingWith('a'), std::nullopt);
    EXPECT_EQ(walk.textsStartingWith('b'),
              std::optional(std::pair<std::size_t, std::size_t>{2, 3}));
    EXPECT_EQ(walk.textsStartingWith('c'),
              std::optional(std::pair<std::size_t, std::size_t>{4, 6}));
    const auto none = walk.textsStartingWith('z');
    ASSERT_TRUE(none);
    EXPECT_EQ(none->first, none->second);
}

// Finds of walks one after another, each ascending: the texts starting with a character first,
// then those before and after them, or runs that interleave, or more runs than are merged.
TEST(LauncherNameTextWalkTest, FindsOfSuccessiveWalksEndInAscendingOrder) {
    const std::vector<std::vector<std::uint32_t>> cases{
        {},
        {7},
        {1, 2, 3},
        {40, 41, 45, 2, 9, 30, 60, 61},
        {5, 9, 1, 6, 10, 0, 2, 7},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
    };
    for (auto found : cases) {
        auto expected = found;
        std::sort(expected.begin(), expected.end());
        LauncherNameTextWalk::sortFound(found);
        EXPECT_EQ(found, expected);
    }
    // Many texts dealt into one to seven ascending runs, one after another.
    std::mt19937 random(7);
    for (std::size_t runs = 1; runs <= 7; ++runs) {
        std::vector<std::vector<std::uint32_t>> dealt(runs);
        for (std::uint32_t index = 0; index < 5000; ++index) {
            dealt[random() % runs].push_back(index);
        }
        std::vector<std::uint32_t> found;
        for (const auto& run : dealt) {
            found.insert(found.end(), run.begin(), run.end());
        }
        LauncherNameTextWalk::sortFound(found);
        ASSERT_EQ(found.size(), 5000U);
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end())) << runs << " runs";
    }
}

} // namespace

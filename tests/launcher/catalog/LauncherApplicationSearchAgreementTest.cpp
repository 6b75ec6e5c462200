// The prepared search against the plain ranking it stands for: match every item, take the
// metrics of the matches, sort them stably by tier, compactness and rank. Lists, usage, pins,
// clocks and queries are drawn from a fixed seed, so a failure repeats.
#include "CatalogTestSupport.h"

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationScore.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/catalog/LauncherNameMatcher.h"
#include "platform/core/Clock.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/UTF8.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;

namespace {

constexpr double day = 86400;
const Date now{800000000};

const char* const words[] = {
    "Safari",
    "Studio",
    "Code",
    "Notes",
    "Sync",
    "Visual",
    "Terminal",
    "Tools",
    "Cloud",
    "Mail",
    "la",
    "A",
    "s",
    "Sa",
    "IINA",
    "Ink",
    "\u0141\u00f3d\u017a",
    "Stra\u00dfe",
    "\u00c6r\u00f8",
    "\u00d8resund",
    "Caf\u00e9",
    "\u00dcber",
    "\u65e5\u672c\u8a9e",
    "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
    "42",
    "Sa\u0301fari",
    "\U0001F1E9\U0001F1EA",
};
const char* const separators[] = {" ", " ", " ", "-", "_", ".", "  ", " & ", ":"};
const char* const typedQueries[] = {
    "s",  "sa", "saf", "st", "stu",    "vs",   "vsc", "c",      "cl",      "lodz", "lo",
    "t",  "te", "x",   "a",  "ae",     "o",    "in",  "ii",     "\u0131n", "4",    "s s",
    " s", "s ", "n-",  "SA", "Safari", "code", "tls", "\u00e9", "\u65e5",
};

struct Generator {
    std::mt19937 random;

    explicit Generator(unsigned seed) : random(seed) {}

    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    std::string name() {
        std::string text = chance(5) ? " " : "";
        auto count = 1 + below(3);
        for (std::size_t index = 0; index < count; ++index) {
            if (index > 0) {
                text += separators[below(std::size(separators))];
            }
            text += words[below(std::size(words))];
        }
        if (chance(20)) {
            std::transform(text.begin(), text.end(), text.begin(), [](char byte) {
                return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
            });
        }
        return text;
    }

    std::optional<Date> date(const std::vector<std::optional<Date>>& earlier) {
        switch (below(6)) {
        case 0:
            return std::nullopt;
        case 1:
            return earlier.empty() ? std::nullopt : earlier[below(earlier.size())];
        case 2:
            return now.addingSeconds(static_cast<double>(below(40)) * day); // ahead
        case 3:
            return now.addingSeconds(-static_cast<double>(below(20000)) * day); // long ago
        default:
            return now.addingSeconds(-static_cast<double>(below(60 * 24)) * 3600);
        }
    }

    // A typed query: a prefix of a listed name or of a fixed query, at most six characters.
    std::string query(const std::vector<LauncherApplicationItem>& items) {
        std::string source = chance(60) && !items.empty()
                                 ? items[below(items.size())].name
                                 : typedQueries[below(std::size(typedQueries))];
        return source.substr(0, std::min<std::size_t>(source.size(), 1 + below(6)));
    }
};

std::vector<std::string> names(const std::vector<const LauncherApplicationItem*>& items) {
    std::vector<std::string> result;
    for (const auto* item : items) {
        result.push_back(item->name + " @" + item->canonicalPath());
    }
    return result;
}

// Learned usage as the settings store hands it out: the same table until it changes, so that a
// search keeps what it worked out of it while the clock moves on.
class StoredUsage final : public LauncherApplicationUsageProvider {
public:
    LauncherApplicationUsageTable usage;
    std::unordered_set<std::string> pinned;

    void changed() { table_.reset(); }
    std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage() override {
        if (!table_) {
            table_ = std::make_shared<const LauncherApplicationUsageTable>(usage);
        }
        return table_;
    }
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override { return pinned; }

private:
    std::shared_ptr<const LauncherApplicationUsageTable> table_;
};

// Matching, metrics of the matches and a stable sort, as the search is defined.
std::vector<const LauncherApplicationItem*>
plainOrder(const std::string& query, const std::vector<LauncherApplicationItem>& items,
           const std::vector<LauncherNameMatcher::PreparedName>& prepared,
           const StoredUsage& provider, std::size_t limit) {
    std::vector<std::pair<LauncherNameMatcher::Match, const LauncherApplicationItem*>> matched;
    LauncherApplicationRankingMetricsMap metrics;
    LauncherNameMatcher::PreparedQuery preparedQuery(query);
    auto clock = platform::Clock::current().now();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        auto match = LauncherNameMatcher::match(preparedQuery, prepared[index]);
        if (!match) {
            continue;
        }
        matched.emplace_back(*match, &item);
        auto path = item.canonicalPath();
        std::optional<LauncherApplicationUsageRecord> usage;
        if (auto found = provider.usage.find(path); found != provider.usage.end()) {
            auto count = std::max<std::int64_t>(found->second.usageCount, 0);
            if (count >= 1 || found->second.lastUsedAt) {
                usage = LauncherApplicationUsageRecord{count, found->second.lastUsedAt};
            }
        }
        metrics.insert_or_assign(path,
                                 launcherApplicationMetrics(item, usage ? &*usage : nullptr,
                                                            provider.pinned.contains(path), clock));
    }
    std::stable_sort(matched.begin(), matched.end(), [&](const auto& lhs, const auto& rhs) {
        if (lhs.first.tier != rhs.first.tier) {
            return lhs.first.tier < rhs.first.tier;
        }
        if (lhs.first.compactness != rhs.first.compactness) {
            return lhs.first.compactness > rhs.first.compactness;
        }
        return LauncherApplicationIndex::isRankedBefore(*lhs.second, *rhs.second, metrics);
    });
    std::vector<const LauncherApplicationItem*> result;
    for (std::size_t index = 0; index < std::min(limit, matched.size()); ++index) {
        result.push_back(matched[index].second);
    }
    return result;
}

std::vector<std::string>
plainRanking(const std::string& query, const std::vector<LauncherApplicationItem>& items,
             const std::vector<LauncherNameMatcher::PreparedName>& prepared,
             const StoredUsage& provider, std::size_t limit) {
    return names(plainOrder(query, items, prepared, provider, limit));
}

std::vector<LauncherNameMatcher::PreparedName>
preparedNames(const std::vector<LauncherApplicationItem>& items) {
    std::vector<LauncherNameMatcher::PreparedName> prepared;
    for (const auto& item : items) {
        prepared.emplace_back(item.name);
    }
    return prepared;
}

class LauncherApplicationSearchAgreementTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<StoredUsage> provider = std::make_shared<StoredUsage>();
    platform::ScopedServiceOverride<LauncherApplicationUsageProvider> installed{provider};

    LauncherApplicationSearchAgreementTest() { env.scheduler().setWallClock(now); }

    // Items with shared paths, running states, added dates, usage and Dock pins.
    std::vector<LauncherApplicationItem> makeItems(Generator& generate, std::size_t count,
                                                   int usedPercent = 20) {
        std::vector<LauncherApplicationItem> items;
        std::vector<std::optional<Date>> dates;
        provider->usage.clear();
        provider->pinned.clear();
        for (std::size_t index = 0; index < count; ++index) {
            std::string path = "/Applications/App" + std::to_string(index) + ".app";
            if (index > 0 && generate.chance(4)) {
                path = *items[generate.below(items.size())].installedApplicationURL();
            }
            auto item =
                installedItem(generate.name(), path, "com.example.app" + std::to_string(index));
            item.addedAt = generate.date(dates);
            dates.push_back(item.addedAt);
            if (generate.chance(8)) {
                item.runningState = static_cast<RunningState>(generate.below(4));
                item.showsInDockWhileRunning = generate.chance(70);
                item.hasLauncherWindowWhileRunning = generate.chance(20);
            }
            if (generate.chance(usedPercent)) {
                auto count = static_cast<std::int64_t>(generate.below(12)) - 1;
                provider->usage[path] = {generate.chance(10) ? 200 : count, generate.date(dates)};
            }
            if (generate.chance(6)) {
                provider->pinned.insert(path);
            }
            items.push_back(std::move(item));
        }
        provider->changed();
        return items;
    }

    // Types queries into one search while the clock moves on (and now and then back) and an
    // application is used now and then, comparing every keystroke with the plain ranking.
    void typeAndCompare(Generator& generate, const std::vector<LauncherApplicationItem>& items,
                        int queries) {
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        auto prepared = preparedNames(items);
        for (int typed = 0; typed < queries; ++typed) {
            auto query = generate.query(items);
            std::string prefix;
            for (char byte : query) {
                prefix += byte;
                if (generate.chance(20)) {
                    auto seconds = static_cast<double>(generate.below(3 * 86400));
                    env.scheduler().setWallClock(
                        now.addingSeconds(generate.chance(10) ? -seconds : seconds));
                }
                if (!items.empty() && generate.chance(3)) {
                    auto path = *items[generate.below(items.size())].installedApplicationURL();
                    provider->usage[path] = {static_cast<std::int64_t>(generate.below(9)),
                                             platform::Clock::current().now()};
                    provider->changed();
                }
                std::size_t limits[] = {40, 3, LauncherApplicationSearch::unlimited};
                auto limit = limits[generate.below(std::size(limits))];
                ASSERT_EQ(names(search.search(prefix, limit)),
                          plainRanking(prefix, items, prepared, *provider, limit))
                    << "query '" << prefix << "', limit " << limit;
            }
        }
    }
};

TEST_F(LauncherApplicationSearchAgreementTest, TypedQueriesRankAsThePlainRanking) {
    Generator generate(2024);
    for (const char* locale : {"en_US", "tr_TR"}) {
        platform::ScopedLocaleOverride pinned{locale};
        for (std::size_t count : {0u, 1u, 7u, 60u, 250u}) {
            SCOPED_TRACE(std::string(locale) + ", " + std::to_string(count) + " items");
            auto items = makeItems(generate, count);
            typeAndCompare(generate, items, count < 100 ? 40 : 20);
        }
    }
}

// A query edited key by key reads only what the walks found for an earlier query it holds.
// The keys are a listed name's characters, appended, taken back, and taken out or put back in
// the middle (so that a run is typed again from a query that held it only in order), now and
// then a stray one.
TEST_F(LauncherApplicationSearchAgreementTest, EditedQueriesRankAsThePlainRanking) {
    Generator generate(31);
    platform::ScopedLocaleOverride pinned{"en_US"};
    for (std::size_t count : {120u, 300u}) {
        SCOPED_TRACE(std::to_string(count) + " items");
        auto items = makeItems(generate, count);
        auto prepared = preparedNames(items);
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        const auto compare = [&](const std::string& query) {
            for (std::size_t limit : {std::size_t{40}, LauncherApplicationSearch::unlimited}) {
                ASSERT_EQ(names(search.search(query, limit)),
                          plainRanking(query, items, prepared, *provider, limit))
                    << "query '" << query << "', limit " << limit;
            }
        };
        for (const char* query : {"sdio", "studio", "tdo", "tudo", "tud", "stud", "sl", "cl"}) {
            compare(query);
        }
        if (HasFatalFailure()) {
            return;
        }
        std::string source;
        std::vector<bool> typed; // per byte of `source`
        for (int key = 0; key < 300; ++key) {
            const auto last = std::find(typed.rbegin(), typed.rend(), true);
            const auto end = static_cast<std::size_t>(typed.rend() - last);
            switch (generate.below(10)) {
            case 0:
            case 1:
                if (last != typed.rend()) {
                    *last = false;
                }
                break;
            case 2:
            case 3:
                if (!typed.empty()) {
                    typed[generate.below(typed.size())].flip();
                }
                break;
            case 4:
                source.insert(end, 1, "aeiostdr "[generate.below(9)]);
                typed.insert(typed.begin() + static_cast<std::ptrdiff_t>(end), true);
                break;
            default:
                if (end < typed.size()) {
                    typed[end] = true;
                } else {
                    source = items[generate.below(items.size())].name.substr(0, 12);
                    typed.assign(source.size(), false);
                    typed[0] = true;
                }
            }
            std::string query;
            for (std::size_t at = 0; at < source.size(); ++at) {
                query += typed[at] ? std::string(1, source[at]) : "";
            }
            compare(query);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Most names never used: the order of the unused ones must hold whatever the clock says.
TEST_F(LauncherApplicationSearchAgreementTest, UnusedApplicationsKeepTheirOrderAsTimePasses) {
    Generator generate(77);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 300);
    provider->usage.clear();
    provider->changed();
    for (double days : {0.0, 0.5, 3.0, 30.0, 400.0, -2.0}) {
        SCOPED_TRACE(days);
        env.scheduler().setWallClock(now.addingSeconds(days * day));
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        auto prepared = preparedNames(items);
        env.scheduler().setWallClock(now.addingSeconds(days * day + 7 * day));
        for (const char* query : {"s", "a", "sa", "o", "t"}) {
            ASSERT_EQ(names(search.search(query, 40)),
                      plainRanking(query, items, prepared, *provider, 40))
                << query;
        }
    }
}

// Most names used: a search keeps the bounds of their scores while days pass. In the second
// list every name starts alike, so that one tier holds nearly all of them. In Turkish "I"
// folds two ways: names holding only the plain folding's "i" match it too.
TEST_F(LauncherApplicationSearchAgreementTest, UsedApplicationsKeepTheirOrderAsTimePasses) {
    Generator generate(5);
    struct Case {
        const char* start;
        const char* locale;
    };
    for (const auto& [start, locale] :
         {Case{"", "en_US"}, Case{"Sa", "en_US"}, Case{"Sa", "tr_TR"}}) {
        platform::ScopedLocaleOverride pinned{locale};
        auto items = makeItems(generate, 300, 70);
        for (auto& item : items) {
            item.name = start + item.name;
        }
        auto prepared = preparedNames(items);
        env.scheduler().setWallClock(now);
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        for (double days : {0.0, 2.0, 9.0, 60.0}) {
            env.scheduler().setWallClock(now.addingSeconds(days * day));
            for (const char* query : {"s", "a", "o", "sa", "st", "saf", "I", "Si"}) {
                for (std::size_t limit : {1u, 3u, 40u}) {
                    ASSERT_EQ(names(search.search(query, limit)),
                              plainRanking(query, items, prepared, *provider, limit))
                        << locale << ", " << start << ", " << days << " days, '" << query << "', "
                        << limit;
                }
            }
        }
    }
}

// Used so long ago that recency and novelty add nothing: applications used as often score
// alike to the last bit, and their order is the ties' (last use, then added, then name). Some
// were used lately, some added lately; many were used the same instant.
TEST_F(LauncherApplicationSearchAgreementTest, ApplicationsUsedLongAgoRankAsThePlainRanking) {
    Generator generate(41);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 400, 0);
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto& item = items[index];
        item.name = generate.chance(80) ? "Sa" + item.name : item.name;
        item.addedAt = now.addingSeconds(-static_cast<double>(3000 + generate.below(4)) * day);
        auto lastUsed = now.addingSeconds(-static_cast<double>(2000 + generate.below(6)) * day);
        auto count = static_cast<std::int64_t>(1 + generate.below(3));
        // Used or added lately, but used once: within weeks below those used more often.
        if (generate.chance(8)) {
            const auto lately = now.addingSeconds(-static_cast<double>(generate.below(20)) * day);
            (generate.chance(50) ? lastUsed : *item.addedAt) = lately;
            count = 1;
        }
        provider->usage[*item.installedApplicationURL()] = {count, lastUsed};
    }
    provider->changed();
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (double days : {0.0, 1.0, 45.0}) {
        env.scheduler().setWallClock(now.addingSeconds(days * day));
        for (const char* query : {"s", "sa", "a", "o", "sas", "sac", "c"}) {
            for (std::size_t limit : {1u, 3u, 40u}) {
                ASSERT_EQ(names(search.search(query, limit)),
                          plainRanking(query, items, prepared, *provider, limit))
                    << days << " days, '" << query << "', " << limit;
            }
        }
    }
}

} // namespace

// Names of few words that start alike, so that a query's word-initials matches fill a limit that
// its exact and prefix matches leave open; some of them spell beyond ASCII.
TEST_F(LauncherApplicationSearchAgreementTest, WordInitialsFillingTheLimitRankAsThePlainRanking) {
    const char* const alike[] = {
        "Safari", "Studio", "Code",      "Cloud",        "Sync",
        "s",      "Cs",     "Caf\u00e9", "Sa\u0301fari", "\u015acie\u017cka"};
    Generator generate(31);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 400, 30);
    for (auto& item : items) {
        item.name = alike[generate.below(std::size(alike))];
        for (auto words = 1 + generate.below(2); words > 0; --words) {
            item.name += separators[generate.below(std::size(separators))];
            item.name += alike[generate.below(std::size(alike))];
        }
    }
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (const char* query : {"sc", "ss", "cs", "scs", "s c", "cc", "sco", "sś", "scc", "c s"}) {
        for (std::size_t limit : {1u, 3u, 8u, 40u}) {
            ASSERT_EQ(names(search.search(query, limit)),
                      plainRanking(query, items, prepared, *provider, limit))
                << "'" << query << "', " << limit;
        }
    }
}

// Many names start with the same two letters, or have them as word initials, so that their first
// in the static order are met among the first letter's matches; among them exact matches, names
// spelt beyond ASCII or with a mark (some joined to the letter before it), names whose initials
// start with a letter they do not, and used ones wherever their place without usage would be.
// Few start with "sy": a group smaller than the limit.
TEST_F(LauncherApplicationSearchAgreementTest, ManyNamesStartingAlikeRankAsThePlainRanking) {
    const char* const starts[] = {
        "Safari",       "Safari",       "Salt Code",   "sal",          "Sa\u0301fari",
        "Sa\u00dfe",    "Studio Alpha", "Studio",      "Stra\u00dfe",  "S",
        "\u00c5land",   "\u00c9sa",     "Code Safari", "Mail Sync",    "Mail Sync",
        "Mail Sync",    "Music Studio", "Ms",          "Sa\u200dfari", "Mail S\u200dync",
        "-Mail Studio", ".Mail Sync",   "Mail",        "Maps",         "Mail Sy\u0301nc",
        "M\u00e5l Sync"};
    Generator generate(23);
    for (const char* locale : {"en_US", "tr_TR"}) {
        platform::ScopedLocaleOverride pinned{locale};
        env.scheduler().setWallClock(now);
        auto items = makeItems(generate, 500, 25);
        for (std::size_t index = 0; index < items.size(); ++index) {
            auto& name = items[index].name;
            name = index % 97 == 0
                       ? "Sa"
                       : (index % 89 == 0 ? "Sync" : starts[generate.below(std::size(starts))]);
            if (generate.chance(50)) {
                name += std::string(" ") + words[generate.below(std::size(words))];
            }
        }
        auto prepared = preparedNames(items);
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        for (double days : {0.0, 9.0}) {
            env.scheduler().setWallClock(now.addingSeconds(days * day));
            for (const char* query : {"sa", "SA", "st", "sy", "sc", "s ", "sá", "ål", "és", "co",
                                      "sal", "saf", "ms", "m s", "msy", "mc", "ma", "må", "al"}) {
                for (std::size_t limit : {1u, 3u, 40u}) {
                    ASSERT_EQ(names(search.search(query, limit)),
                              plainRanking(query, items, prepared, *provider, limit))
                        << locale << ", " << days << " days, '" << query << "', " << limit;
                }
            }
        }
    }
}

// Names holding a query's characters in order, closely or far apart, starting with its first
// character, a little after it or far on (past the first eight characters), some tying, some
// spelt beyond ASCII, some with white space inside, some repeating a pair of the query's: the
// in-order matches that start with the first character give the compactness the grid's last
// place needs, and a name not starting with it must still be found when it reaches that,
// however few places are wanted. Typed a character at a time.
TEST_F(LauncherApplicationSearchAgreementTest,
       InOrderMatchesRankAsThePlainRankingWhicheverAreWalked) {
    const char* const bodies[] = {
        "Fi r",      "F ir",      "Fxir",         "Fxxir",        "Fx ix r",
        "Fxxxxxxir", "Xf ir",     "Xf i r",       "Xfx ir",       "Xxf ir",
        "Ax fxir",   "Fïr x",     "Xf ïr",        "Æ f ir",       "Re d",
        "Rxed",      "Rxxexxd",   "Xre d",        "Xr ed",        "Xrxe d",
        "Bo re d",   "20 24",     "2x0x2x4",      "X20 24",       "X2 0 24",
        "2 0 2 4",   "X 2 0 2 4", "Fo Ir",        "Fir",          "Red",
        "Rapid Ed",  "Xfír",      "Xxxxxxxx fir", "Xxxxxx fxir",  "Xxxxxxxxxx fi r",
        "Xx fxxir",  "Xxx fxir",  "Xx f xir",     "Rxxxxxxx e d", "Rxxx exd",
        "Fi fi",     "Xfifi",     "Xxf i f i",    "Xfxifi"};
    const char* const prefixes[] = {"", "", "", "Q", "Qq ", "Ab"};
    Generator generate(41);
    platform::ScopedLocaleOverride pinned{"en_US"};
    for (int usedPercent : {0, 30}) {
        env.scheduler().setWallClock(now);
        auto items = makeItems(generate, 400, usedPercent);
        for (auto& item : items) {
            item.name = std::string(prefixes[generate.below(std::size(prefixes))]) +
                        bodies[generate.below(std::size(bodies))];
            if (generate.chance(40)) {
                item.name += std::string(" ") + words[generate.below(std::size(words))];
            }
        }
        auto prepared = preparedNames(items);
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        for (const char* query : {"fir", "f ir", "fïr", "firs", "red", "re d", "rd", "redx", "2024",
                                  "204", "fr", "xfir", "qfir", "fifi"}) {
            const std::string typed(query);
            for (std::size_t length = 1; length <= typed.size(); ++length) {
                const auto prefix = typed.substr(0, length);
                for (std::size_t limit :
                     {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{40}}) {
                    ASSERT_EQ(names(search.search(prefix, limit)),
                              plainRanking(prefix, items, prepared, *provider, limit))
                        << usedPercent << " % used, '" << prefix << "', " << limit;
                }
            }
        }
    }
}

// In-order matches of "fir" at known compactness: those starting with "f" (1, .825, .72, .65,
// .6, .5625, .533), those a character or two after it (.85, .8, .675, .625), three to eight
// after it (.6, .575, .733, .558), and one holding no two of its characters side by side (.57).
// Each limit leaves a different least compactness wanted, and at many of them the matches not
// starting with "f" are among the best though only barely. Many names hold none of its pairs, so
// that those elsewhere are read through the pairs' lists.
TEST_F(LauncherApplicationSearchAgreementTest, InOrderMatchesCloseToTheLeastWantedAreNotMissed) {
    const std::pair<const char*, int> counted[] = {
        {"Fi r", 2},      {"Fxir", 3},        {"Fxxir", 2},        {"Fxxxir", 1},
        {"Fxxxxir", 2},   {"Fxxxxxir", 1},    {"Fxxxxxxir", 6},    {"Xf ir", 2},
        {"Xxf ir", 1},    {"Xfx ir", 1},      {"Xxfxir", 2},       {"Xxxfxir", 1},
        {"Xxxxxfxir", 1}, {"Xxxxxxxxfir", 2}, {"Xxxxxxxxfxir", 1}, {"Xfxixr", 1},
        {"Mail", 420}};
    Generator generate(5);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 449, 0);
    std::size_t index = 0;
    for (const auto& [name, count] : counted) {
        for (int copy = 0; copy < count; ++copy) {
            items[index++].name = std::string(name) + " " + std::to_string(copy);
        }
    }
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (std::size_t limit = 1; limit <= 30; ++limit) {
        ASSERT_EQ(names(search.search("fir", limit)),
                  plainRanking("fir", items, prepared, *provider, limit))
            << limit;
    }
}

// One match of "fir" not starting with "f" barely more compact than three that do: wherever its
// "f" first stands (one to nine characters on, past the first eight too), and whether the span
// it binds leaves two, one or none of the pairs side by side, it is shown first. Many names hold
// none of the pairs, so that those elsewhere are read through the pairs' lists.
TEST_F(LauncherApplicationSearchAgreementTest, InOrderMatchesBarelyAheadAreFoundWhereverTheyStart) {
    const std::pair<const char*, const char*> cases[] = {
        {"Xxfxir", "Fxxxxir"},         // .625 against .6
        {"Xxxfxir", "Fxxxxxir"},       // .6 against .5625
        {"Xxxxxfxir", "Fxxxxxir"},     // .575 against .5625
        {"Xxxxxxxxfxir", "Fxxxxxxir"}, // .558 against .533
        {"Xx f ir", "Fxxir"},          // .8 against .72
        {"Xxxxxxxxx f ir", "Fxxir"},   // .73 against .72
        {"Xfxxir", "Fxxxxxir"},        // .57 against .5625
        {"Xf x i x r", "Fxxxxxir"}};   // .57 against .5625
    platform::ScopedLocaleOverride pinned{"en_US"};
    for (const auto& [ahead, behind] : cases) {
        Generator generate(9);
        auto items = makeItems(generate, 404, 0);
        items[0].name = ahead;
        for (std::size_t index = 1; index < items.size(); ++index) {
            items[index].name = index <= 3 ? std::string(behind) + " " + std::to_string(index)
                                           : "Mail " + std::to_string(index);
        }
        auto prepared = preparedNames(items);
        LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
        const auto shown = names(search.search("fir", 3));
        ASSERT_EQ(shown, plainRanking("fir", items, prepared, *provider, 3)) << ahead;
        EXPECT_TRUE(shown.front().starts_with(std::string(ahead) + " @")) << shown.front();
    }
}

// A match of "fir" not starting with "f" exactly as compact as the least the grid needs of those
// that do (0.45: "f" first with a span of 14, or second with a span of 7), added last: it is
// shown first.
TEST_F(LauncherApplicationSearchAgreementTest, InOrderMatchesTyingTheLeastWantedAreShown) {
    Generator generate(9);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 404, 0);
    for (std::size_t index = 0; index < items.size(); ++index) {
        items[index].name = index == 0   ? std::string("Xfxxxxir")
                            : index <= 3 ? "Fxxxxxxxxxxxir " + std::to_string(index)
                                         : "Mail " + std::to_string(index);
        items[index].addedAt = now.addingSeconds(-static_cast<double>(index + 1) * day);
    }
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (std::size_t limit : {1u, 3u, 4u}) {
        const auto shown = names(search.search("fir", limit));
        ASSERT_EQ(shown, plainRanking("fir", items, prepared, *provider, limit)) << limit;
        EXPECT_TRUE(shown.front().starts_with("Xfxxxxir @")) << shown.front();
    }
}

// In-order matches of "fir" where few names or none start with "f" (.45): the first by name
// (.625, .6, .52) give the least compactness wanted long before the last (.733, .625, .6, .375)
// are met, past hundreds of names holding its letters but none of its pairs, so that those left
// are read through the pairs' lists.
TEST_F(LauncherApplicationSearchAgreementTest, InOrderMatchesAfterTheLeastWantedIsKnownAreFound) {
    const std::pair<const char*, int> counted[] = {
        {"Axfixr", 12}, {"Bxxfxir", 12},   {"Cxfxxir", 12}, {"Zxxxxxxxf ir", 1},
        {"Zxxfixr", 2}, {"Zyxfxxxxir", 2}, {"Zzfxir", 3}};
    platform::ScopedLocaleOverride pinned{"en_US"};
    for (int starting : {0, 2}) {
        Generator generate(17);
        auto items = makeItems(generate, 1000, 0);
        std::size_t index = 0;
        for (const auto& [name, count] : counted) {
            for (int copy = 0; copy < count; ++copy) {
                items[index++].name = std::string(name) + " " + std::to_string(copy);
            }
        }
        for (int copy = 0; copy < starting; ++copy) {
            items[index++].name = "Fxxxxxxxxxxxir " + std::to_string(copy);
        }
        for (; index < items.size(); ++index) {
            items[index].name = "Rif Mail " + std::to_string(index);
        }
        auto prepared = preparedNames(items);
        const auto list = LauncherPreparedApplications::prepare(items);
        for (std::size_t limit : {1u, 2u, 3u, 5u, 12u, 13u, 20u, 24u, 25u, 30u}) {
            // A search of its own: another would narrow by what this one walked.
            LauncherApplicationSearch search(list);
            ASSERT_EQ(names(search.search("fir", limit)),
                      plainRanking("fir", items, prepared, *provider, limit))
                << starting << " starting with f, " << limit;
        }
    }
}

// Many names hold a pair of letters past their start ("di", "lo"), so that their first in the
// static order are met walking it: among them a few names starting with the pair or with it as
// word initials (better matches), names spelt beyond ASCII, with a mark, or with a joiner after
// the second letter (its bytes, not its characters), used and running ones. The names holding
// "lo" were all added long ago and never used, so that the static order meets them late and the
// walk gives up.
TEST_F(LauncherApplicationSearchAgreementTest, ManyNamesHoldingAPairRankAsThePlainRanking) {
    const char* const held[] = {"Studio",      "Audio Notes", "Radio",        "St\u00fcdio",
                                "Au\u0301dio", "E\u200ddit",  "Radi\u200dal", "\u00c9dito"};
    const char* const leading[] = {"Dial", "Di Inc", "Dark Ink", "Lo Fi"};
    const char* const others[] = {"Safari", "Mail", "Notes", "Sync", "Maps", "Code"};
    Generator generate(13);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 1500, 30);
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto& item = items[index];
        if (generate.chance(2)) {
            item.name = leading[generate.below(std::size(leading))];
        } else if (generate.chance(40)) {
            item.name = held[generate.below(std::size(held))];
        } else if (index >= 1200) {
            item.name = std::string("Slow ") + others[generate.below(std::size(others))];
            item.addedAt = now.addingSeconds(-static_cast<double>(9000 + index) * day);
            provider->usage.erase(*item.installedApplicationURL());
        } else {
            item.name = others[generate.below(std::size(others))];
        }
        item.name += " " + std::to_string(generate.below(400));
    }
    provider->changed();
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (double days : {0.0, 9.0}) {
        env.scheduler().setWallClock(now.addingSeconds(days * day));
        for (const char* query : {"di", "DI", "io", "al", "lo", "ow", "sl", "d", "di"}) {
            for (std::size_t limit : {1u, 3u, 8u, 40u}) {
                ASSERT_EQ(names(search.search(query, limit)),
                          plainRanking(query, items, prepared, *provider, limit))
                    << days << " days, '" << query << "', " << limit;
            }
        }
    }
}

// Names sharing long beginnings, numbered as a large list's are, some spelt beyond ASCII or with
// combining marks: a query's substring and subsequence matches are found by walking texts whose
// shared beginnings are read once.
TEST_F(LauncherApplicationSearchAgreementTest, SharedBeginningsRankAsThePlainRanking) {
    const char* const beginnings[] = {"Safari Tools", "Safari Tool", "Sa\u0301fari Tools",
                                      "\u0141\u00f3d\u017a Sync", "Lodz Sync", "\u00c6r\u00f8 Code",
                                      "Code", "St\u00fcdio Notes", "Studio Notes", "s\u00dfo",
                                      // A letter and a mark folding keeps: one character.
                                      "Sa\u200dfari Tools", "Co\ufe0fde Sync"};
    Generator generate(11);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 300, 30);
    for (std::size_t index = 0; index < items.size(); ++index) {
        items[index].name = beginnings[generate.below(std::size(beginnings))];
        if (generate.chance(70)) {
            items[index].name += " " + std::to_string(generate.below(400));
        }
    }
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    for (const char* query :
         {"sft", "ri t", "ls", "ds",  "lo",          "od",       "ods", "y",  "e 1",
          "t1",  "ss",   "so", "sao", "fl",          "ftl3",     "cd",  "ae", "ro",
          "no",  "s 3",  "oo", "zz",  "ari tools 2", "studio n", "sa",  "co", "saf"}) {
        for (std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{40},
                                  LauncherApplicationSearch::unlimited}) {
            ASSERT_EQ(names(search.search(query, limit)),
                      plainRanking(query, items, prepared, *provider, limit))
                << "'" << query << "', " << limit;
        }
    }
}

// More distinct characters beyond ASCII than a byte has codes for: some of them share one, so
// what a walk finds for a query holding them is matched again. The last names, read after every
// code is taken, hold one such run in the middle: a group large enough to be walked in order.
TEST_F(LauncherApplicationSearchAgreementTest, ManyCharactersBeyondAsciiRankAsThePlainRanking) {
    const auto character = [](std::size_t index) {
        return platform::encodeUTF8(std::u32string(1, static_cast<char32_t>(0x4E00 + index)));
    };
    Generator generate(3);
    platform::ScopedLocaleOverride pinned{"en_US"};
    auto items = makeItems(generate, 300, 30);
    for (std::size_t index = 0; index < items.size(); ++index) {
        items[index].name = character(index % 200) + character((index * 7) % 180) +
                            (index % 3 == 0 ? " Code " : "") + character((index * 13) % 190);
        if (index >= 270) {
            items[index].name = character(199) + " " + character(205) + character(210) + " " +
                                std::to_string(index);
        }
    }
    auto prepared = preparedNames(items);
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    const std::vector<std::string> queries{character(3),
                                           character(150),
                                           character(199),
                                           character(150) + character(1),
                                           character(1) + character(7),
                                           character(140) + character(178),
                                           character(150) + " c",
                                           "c" + character(160),
                                           "de" + character(150),
                                           character(205) + character(210)};
    for (const auto& query : queries) {
        for (std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{40},
                                  LauncherApplicationSearch::unlimited}) {
            ASSERT_EQ(names(search.search(query, limit)),
                      plainRanking(query, items, prepared, *provider, limit))
                << "'" << query << "', " << limit;
        }
    }
}

// The empty query's order, each selection key once, and every match of a query that few names
// match (in Turkish its "I" folds two ways, so its matches are not walked), with few, some and
// most applications used (those without usage keep their prepared order among the others) as
// the clock moves on.
TEST_F(LauncherApplicationSearchAgreementTest, EveryApplicationRanksOnceAsThePlainRanking) {
    Generator generate(19);
    for (const char* locale : {"en_US", "tr_TR"}) {
        platform::ScopedLocaleOverride pinned{locale};
        for (int usedPercent : {0, 20, 90}) {
            env.scheduler().setWallClock(now);
            auto items = makeItems(generate, 300, usedPercent);
            for (auto& item : items) {
                if (generate.chance(5)) {
                    item.bundleIdentifier = items[generate.below(items.size())].bundleIdentifier;
                } else if (generate.chance(10)) {
                    item.bundleIdentifier.reset(); // keyed by a path, which some share
                }
            }
            for (std::size_t index = 0; index < 12; ++index) {
                items[generate.below(items.size())].name = "Zebrina " + std::to_string(index);
            }
            auto prepared = preparedNames(items);
            LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
            for (double days : {0.0, 3.0, 90.0}) {
                SCOPED_TRACE(std::string(locale) + ", " + std::to_string(usedPercent) +
                             " % used, " + std::to_string(days) + " days");
                env.scheduler().setWallClock(now.addingSeconds(days * day));
                std::unordered_set<std::string> seen;
                auto expected = plainOrder("", items, prepared, *provider,
                                           LauncherApplicationSearch::unlimited);
                std::erase_if(expected, [&](const LauncherApplicationItem* item) {
                    return !seen.insert(item->selectionKey()).second;
                });
                ASSERT_EQ(names(search.ranked()), names(expected));
                for (const char* query : {"ZEBRI", "ZebrIna 1", "zbI"}) {
                    ASSERT_EQ(names(search.search(query)),
                              plainRanking(query, items, prepared, *provider,
                                           LauncherApplicationSearch::unlimited))
                        << query;
                }
            }
        }
    }
}

#include "launcher/catalog/LauncherFileSearchRanking.h"

#include "launcher/catalog/LauncherFileSearch.h"
#include "platform/fs/Paths.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/CharacterSequence.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"
#include "platform/text/StringComparison.h"
#include "platform/text/UTF8.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tarvello::LauncherFileSearch {

namespace {

using platform::CharacterSequence;

// The platform's distant past (0001-01-01 UTC): a missing date sorts after every real one.
constexpr double distantPast = -63114076800.0;

double sortableDate(const std::optional<platform::Date>& date) {
    if (!date || std::isnan(date->secondsSinceReferenceDate)) {
        return distantPast;
    }
    return date->secondsSinceReferenceDate;
}

bool isWordCharacter(const std::string& character) {
    const auto scalars = platform::decodeUTF8(character);
    return !scalars.empty() && platform::isLetterOrNumber(scalars.front());
}

bool someWordHasPrefix(const CharacterSequence& name, const CharacterSequence& prefix) {
    std::string word;
    for (const auto& character : name) {
        if (isWordCharacter(character)) {
            word += character;
            continue;
        }
        if (!word.empty() && CharacterSequence(word).hasPrefix(prefix)) {
            return true;
        }
        word.clear();
    }
    return !word.empty() && CharacterSequence(word).hasPrefix(prefix);
}

struct SortKey {
    int tier = 4;
    double lastUse = distantPast;
    double modification = distantPast;
    std::size_t pathDepth = 0;
    std::string foldedTitle;
    std::size_t itemIndex = 0;
};

std::string compactForm(std::string_view query) {
    auto compact = platform::foldedForSearch(query);
    std::erase(compact, ' ');
    return compact;
}

} // namespace

int nameMatchTier(std::string_view foldedName, std::string_view compactQuery,
                  const std::vector<std::string>& terms) {
    const CharacterSequence name(foldedName);
    const CharacterSequence query(compactQuery);
    if (name == query) {
        return 0;
    }
    if (name.hasPrefix(query) || someWordHasPrefix(name, query)) {
        return 1;
    }
    if (name.contains(query)) {
        return 3;
    }
    const bool containsEveryTerm =
        !terms.empty() && std::all_of(terms.begin(), terms.end(), [&](const std::string& term) {
            return name.contains(CharacterSequence(term));
        });
    return containsEveryTerm ? 3 : 4;
}

std::vector<LauncherRecentItem> rankedResults(const std::vector<LauncherRecentItem>& items,
                                              std::string_view query) {
    const auto compactQuery = compactForm(query);
    if (compactQuery.empty()) {
        return items;
    }
    const auto terms = normalizedQueryTerms(query);

    std::vector<SortKey> keys;
    keys.reserve(items.size());
    std::unordered_set<std::string> seenPaths;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        auto path = platform::standardizedPath(item.url);
        const auto depth = platform::pathComponents(path).size();
        if (!seenPaths.insert(std::move(path)).second) {
            continue;
        }
        auto foldedTitle = platform::foldedForSearch(item.title);
        keys.push_back({nameMatchTier(foldedTitle, compactQuery, terms),
                        sortableDate(item.lastUsedAt), sortableDate(item.modifiedAt), depth,
                        std::move(foldedTitle), index});
    }

    const auto locale = platform::currentLocaleIdentifier();
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        const bool aMatches = a.tier < 4;
        if (aMatches != (b.tier < 4)) {
            return aMatches;
        }
        if (a.lastUse != b.lastUse) {
            return a.lastUse > b.lastUse;
        }
        if (a.tier != b.tier) {
            return a.tier < b.tier;
        }
        if (a.modification != b.modification) {
            return a.modification > b.modification;
        }
        if (a.pathDepth != b.pathDepth) {
            return a.pathDepth < b.pathDepth;
        }
        return platform::localizedStandardCompare(a.foldedTitle, b.foldedTitle, locale) < 0;
    });

    std::vector<LauncherRecentItem> ranked;
    ranked.reserve(keys.size());
    for (const auto& key : keys) {
        ranked.push_back(items[key.itemIndex]);
    }
    return ranked;
}

} // namespace tarvello::LauncherFileSearch

#include "launcher/catalog/LauncherNameMatcher.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tarvello {

namespace {

using Tier = LauncherNameMatcher::Tier;
using Match = LauncherNameMatcher::Match;

bool isPlainASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80 && byte != '\r';
    });
}

// User-perceived characters; in plain ASCII every byte is one, which spares the break iterator
// for most names.
std::vector<std::string_view> characters(std::string_view text) {
    if (!isPlainASCII(text)) {
        return platform::graphemeClusters(text);
    }
    std::vector<std::string_view> result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        result.push_back(text.substr(index, 1));
    }
    return result;
}

std::vector<std::string> ownedCharacters(std::string_view text) {
    auto views = characters(text);
    return {views.begin(), views.end()};
}

// Both texts are in NFC, so equal characters are equal byte runs.
bool startsWith(const std::vector<std::string_view>& text, const std::vector<std::string>& prefix) {
    return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// Whether folding plain ASCII under the current locale is plain lower-casing. It is not where
// the dotless i makes "I" fold to "ı".
bool foldsASCIIByLowercasing() {
    auto locale = platform::currentLocaleIdentifier();
    auto language = locale.substr(0, locale.find_first_of("_-@"));
    return language != "tr" && language != "az";
}

// The full folding gives the same for ASCII text, but costs a trip through ICU for every name of
// every keystroke.
std::string normalisedText(std::string_view text, bool asciiFoldsByLowercasing) {
    if (!isPlainASCII(text) ||
        (!asciiFoldsByLowercasing && text.find('I') != std::string_view::npos)) {
        return platform::foldedForSearch(text);
    }
    std::string lowered(text);
    for (char& byte : lowered) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return lowered;
}

bool containsRun(const std::vector<std::string_view>& text, const std::vector<std::string>& run) {
    return std::search(text.begin(), text.end(), run.begin(), run.end()) != text.end();
}

} // namespace

bool LauncherNameMatcher::WordSeparators::contains(char32_t character) const {
    constexpr std::u32string_view punctuation = U"-_./+&:";
    return platform::isWhitespaceOrNewline(character) ||
           punctuation.find(character) != std::u32string_view::npos;
}

const LauncherNameMatcher::WordSeparators& LauncherNameMatcher::wordSeparators() {
    static const WordSeparators separators;
    return separators;
}

std::optional<LauncherNameMatcher::Tier> LauncherNameMatcher::tierFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 4) {
        return std::nullopt;
    }
    return static_cast<Tier>(rawValue);
}

std::string LauncherNameMatcher::normalised(std::string_view text) {
    return normalisedText(text, foldsASCIIByLowercasing());
}

std::string LauncherNameMatcher::removingWhitespace(std::string_view text) {
    if (isPlainASCII(text)) {
        std::string kept;
        std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                     [](char byte) { return !platform::isWhitespaceOrNewline(char32_t(byte)); });
        return kept;
    }
    std::u32string kept;
    for (char32_t character : platform::decodeUTF8(text)) {
        if (!platform::isWhitespaceOrNewline(character)) {
            kept.push_back(character);
        }
    }
    return platform::encodeUTF8(kept);
}

std::string LauncherNameMatcher::wordInitials(std::string_view normalisedName) {
    const auto& separators = wordSeparators();
    std::string initials;
    if (isPlainASCII(normalisedName)) {
        bool startsWord = true;
        for (char byte : normalisedName) {
            bool separates = separators.contains(char32_t(byte));
            if (!separates && startsWord) {
                initials.push_back(byte);
            }
            startsWord = separates;
        }
        return initials;
    }
    std::u32string word;
    auto takeInitial = [&] {
        if (!word.empty()) {
            auto text = platform::encodeUTF8(word);
            initials += platform::prefixGraphemes(text, 1);
            word.clear();
        }
    };
    for (char32_t character : platform::decodeUTF8(normalisedName)) {
        if (separators.contains(character)) {
            takeInitial();
        } else {
            word.push_back(character);
        }
    }
    takeInitial();
    return initials;
}

std::optional<double> LauncherNameMatcher::subsequenceCompactness(std::string_view compactQuery,
                                                                  std::string_view compactName) {
    auto query = characters(compactQuery);
    if (query.empty()) {
        return std::nullopt;
    }
    auto name = characters(compactName);
    std::size_t position = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t index = 0; index < query.size(); ++index) {
        auto found = std::find(name.begin() + static_cast<std::ptrdiff_t>(position), name.end(),
                               query[index]);
        if (found == name.end()) {
            return std::nullopt;
        }
        last = static_cast<std::size_t>(found - name.begin());
        if (index == 0) {
            first = last;
        }
        position = last + 1;
    }
    double span = std::max(1.0, static_cast<double>(last - first + 1));
    return 0.3 * (1.0 / static_cast<double>(first + 1)) +
           0.7 * (static_cast<double>(query.size()) / span);
}

LauncherNameMatcher::PreparedQuery::PreparedQuery(std::string_view query)
    : asciiFoldsByLowercasing_(foldsASCIIByLowercasing()),
      normalised_(normalisedText(query, asciiFoldsByLowercasing_)),
      characters_(ownedCharacters(normalised_)), compact_(removingWhitespace(normalised_)),
      compactCharacters_(ownedCharacters(compact_)) {}

std::optional<LauncherNameMatcher::Match> LauncherNameMatcher::match(std::string_view query,
                                                                     std::string_view name) {
    return match(PreparedQuery(query), name);
}

std::optional<LauncherNameMatcher::Match> LauncherNameMatcher::match(const PreparedQuery& query,
                                                                     std::string_view name) {
    if (query.normalised_.empty()) {
        return Match{Tier::prefix, 0};
    }
    auto normalisedName = normalisedText(name, query.asciiFoldsByLowercasing_);
    if (normalisedName.empty()) {
        return std::nullopt;
    }
    if (query.normalised_ == normalisedName) {
        return Match{Tier::exact, 0};
    }
    auto nameCharacters = characters(normalisedName);
    if (startsWith(nameCharacters, query.characters_)) {
        return Match{Tier::prefix, 0};
    }
    if (query.compactCharacters_.size() >= 2) {
        auto initials = wordInitials(normalisedName);
        if (startsWith(characters(initials), query.compactCharacters_)) {
            return Match{Tier::wordInitials, 0};
        }
    }
    if (containsRun(nameCharacters, query.characters_)) {
        return Match{Tier::substring, 0};
    }
    auto compactness = subsequenceCompactness(query.compact_, removingWhitespace(normalisedName));
    if (!compactness) {
        return std::nullopt;
    }
    return Match{Tier::subsequence, *compactness};
}

} // namespace tarvello

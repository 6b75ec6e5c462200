#include "launcher/catalog/LauncherNameMatcher.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Transliteration.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <algorithm>
#include <iterator>
#include <limits>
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

// Which ASCII bytes are white space and which separate words, asked once instead of per byte.
struct ASCIIClasses {
    std::array<bool, 128> whitespace{};
    std::array<bool, 128> separator{};
};

const ASCIIClasses& asciiClasses() {
    static const ASCIIClasses classes = [] {
        ASCIIClasses made;
        for (char32_t byte = 0; byte < 128; ++byte) {
            made.whitespace[byte] = platform::isWhitespaceOrNewline(byte);
            made.separator[byte] = LauncherNameMatcher::wordSeparators().contains(byte);
        }
        return made;
    }();
    return classes;
}

// Each scalar of valid UTF-8 text with its bytes.
template <class Visit>
void forEachScalar(std::string_view text, Visit visit) {
    for (std::size_t offset = 0; offset < text.size();) {
        auto lead = static_cast<unsigned char>(text[offset]);
        std::size_t length = lead < 0x80 ? 1 : (lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4));
        char32_t scalar = length == 1 ? lead : (lead & (0x7F >> length));
        for (std::size_t index = 1; index < length; ++index) {
            scalar = (scalar << 6) | (static_cast<unsigned char>(text[offset + index]) & 0x3F);
        }
        visit(scalar, text.substr(offset, length));
        offset += length;
    }
}

// Not Turkic, so the dotted and dotless i fold as in most languages.
const std::string plainLocale = "und";

// The full folding gives the same for ASCII text, but costs a trip through ICU.
std::string normalisedText(std::string_view text, const std::string& locale) {
    bool turkic = platform::usesTurkicCasing(locale);
    if (!isPlainASCII(text) || (turkic && text.find('I') != std::string_view::npos)) {
        return platform::foldedForSearch(text, locale);
    }
    std::string lowered(text);
    for (char& byte : lowered) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return lowered;
}

using Text = LauncherNameMatcher::CharacterText;

// The index of the character that starts at byte `offset`; none when a character spans it.
std::optional<std::size_t> characterStartingAt(const Text& text, std::size_t offset) {
    if (text.ends.empty() || offset == 0) {
        return offset;
    }
    auto found = std::lower_bound(text.ends.begin(), text.ends.end(), offset);
    if (found == text.ends.end() || *found != offset) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - text.ends.begin()) + 1;
}

// Whether `run` stands at byte `offset` of `text`, character for character.
bool runAt(const Text& text, std::size_t offset, const Text& run) {
    if (offset + run.text.size() > text.text.size() ||
        text.text.compare(offset, run.text.size(), run.text) != 0) {
        return false;
    }
    if (text.ends.empty() && run.ends.empty()) {
        return true;
    }
    auto first = characterStartingAt(text, offset);
    if (!first || *first + run.characterCount() > text.characterCount()) {
        return false;
    }
    for (std::size_t index = 0; index < run.characterCount(); ++index) {
        if (text.end(*first + index) != offset + run.end(index)) {
            return false;
        }
    }
    return true;
}

bool containsRun(const Text& text, const Text& run) {
    for (auto offset = text.text.find(run.text); offset != std::string::npos;
         offset = text.text.find(run.text, offset + 1)) {
        if (runAt(text, offset, run)) {
            return true;
        }
    }
    return false;
}

std::string_view character(const Text& text, std::size_t index) {
    std::size_t start = index == 0 ? 0 : text.end(index - 1);
    return std::string_view(text.text).substr(start, text.end(index) - start);
}

// Greedy: each query character binds to its earliest occurrence after the previous one.
std::optional<double> boundCompactness(const Text& query, const Text& name) {
    std::size_t count = query.characterCount();
    if (count == 0) {
        return std::nullopt;
    }
    std::size_t position = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    bool bytes = query.ends.empty() && name.ends.empty();
    for (std::size_t index = 0; index < count; ++index) {
        std::size_t found = std::string::npos;
        if (bytes) {
            found = name.text.find(query.text[index], position);
        } else {
            auto wanted = character(query, index);
            for (std::size_t at = position; at < name.characterCount(); ++at) {
                if (character(name, at) == wanted) {
                    found = at;
                    break;
                }
            }
        }
        if (found == std::string::npos) {
            return std::nullopt;
        }
        last = found;
        if (index == 0) {
            first = found;
        }
        position = found + 1;
    }
    return LauncherNameMatcher::compactness(count, first, last);
}

LauncherNameMatcher::Form makeForm(std::string normalised, bool withInitials) {
    LauncherNameMatcher::Form form;
    form.compact = Text(LauncherNameMatcher::removingWhitespace(normalised));
    if (withInitials) {
        form.initials = Text(LauncherNameMatcher::wordInitials(normalised));
    }
    form.normalised = Text(std::move(normalised));
    return form;
}

// The plain folding where the locale's differs from it (only Turkic locales fold differently).
std::optional<LauncherNameMatcher::Form> plainForm(std::string_view text, const std::string& locale,
                                                   const LauncherNameMatcher::Form& localeForm,
                                                   bool withInitials) {
    if (!platform::usesTurkicCasing(locale)) {
        return std::nullopt;
    }
    auto form = makeForm(normalisedText(text, plainLocale), withInitials);
    return form == localeForm ? std::nullopt : std::optional(std::move(form));
}

std::shared_ptr<const LauncherNameMatcher::Form>
sharedForm(std::optional<LauncherNameMatcher::Form> form) {
    return form ? std::make_shared<const LauncherNameMatcher::Form>(std::move(*form)) : nullptr;
}

std::optional<Match> matchForms(const LauncherNameMatcher::Form& query,
                                const LauncherNameMatcher::Form& name) {
    if (name.normalised.text.empty()) {
        return std::nullopt;
    }
    if (query.normalised.text == name.normalised.text) {
        return Match{Tier::exact, 0};
    }
    if (runAt(name.normalised, 0, query.normalised)) {
        return Match{Tier::prefix, 0};
    }
    if (query.compact.characterCount() >= 2 && runAt(name.initials, 0, query.compact)) {
        return Match{Tier::wordInitials, 0};
    }
    if (containsRun(name.normalised, query.normalised)) {
        return Match{Tier::substring, 0};
    }
    if (auto value = boundCompactness(query.compact, name.compact)) {
        return Match{Tier::subsequence, *value};
    }
    return std::nullopt;
}

using ByteSet = LauncherNameMatcher::ByteSet;

void addBytes(ByteSet& set, std::string_view text) {
    for (char byte : text) {
        auto bit = static_cast<unsigned char>(byte) & 127U;
        set[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

// matchForms for forms whose every byte is a character, without the character bookkeeping.
struct ByteTexts {
    std::string_view normalised;
    std::string_view compact;
    std::string_view initials;
};

std::optional<Match> matchByteForms(const LauncherNameMatcher::Form& query, const ByteTexts& name) {
    const std::string_view text = name.normalised;
    const std::string_view wanted = query.normalised.text;
    if (text.empty()) {
        return std::nullopt;
    }
    if (text == wanted) {
        return Match{Tier::exact, 0};
    }
    if (text.starts_with(wanted)) {
        return Match{Tier::prefix, 0};
    }
    const std::string_view compact = query.compact.text;
    if (compact.size() >= 2 && name.initials.starts_with(compact)) {
        return Match{Tier::wordInitials, 0};
    }
    if (text.find(wanted) != std::string_view::npos) {
        return Match{Tier::substring, 0};
    }
    if (compact.empty()) {
        return std::nullopt;
    }
    const std::string_view within = name.compact;
    std::size_t first = within.find(compact.front());
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t last = first;
    for (std::size_t index = 1; index < compact.size(); ++index) {
        last = within.find(compact[index], last + 1);
        if (last == std::string_view::npos) {
            return std::nullopt;
        }
    }
    return Match{Tier::subsequence, LauncherNameMatcher::compactness(compact.size(), first, last)};
}

bool isBetter(const std::optional<Match>& candidate, const std::optional<Match>& best) {
    return candidate &&
           (!best || candidate->tier < best->tier ||
            (candidate->tier == best->tier && candidate->compactness > best->compactness));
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
    return normalisedText(text, platform::currentLocaleIdentifier());
}

std::string LauncherNameMatcher::removingWhitespace(std::string_view text) {
    if (isPlainASCII(text)) {
        const auto& whitespace = asciiClasses().whitespace;
        std::string kept;
        kept.reserve(text.size());
        std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                     [&](char byte) { return !whitespace[static_cast<unsigned char>(byte)]; });
        return kept;
    }
    std::string kept;
    forEachScalar(platform::validUTF8(text), [&](char32_t character, std::string_view bytes) {
        if (!platform::isWhitespaceOrNewline(character)) {
            kept += bytes;
        }
    });
    return kept;
}

std::string LauncherNameMatcher::wordInitials(std::string_view normalisedName) {
    const auto& separators = wordSeparators();
    std::string initials;
    if (isPlainASCII(normalisedName)) {
        const auto& separator = asciiClasses().separator;
        bool startsWord = true;
        for (char byte : normalisedName) {
            bool separates = separator[static_cast<unsigned char>(byte)];
            if (!separates && startsWord) {
                initials.push_back(byte);
            }
            startsWord = separates;
        }
        return initials;
    }
    const auto text = platform::validUTF8(normalisedName);
    std::size_t wordStart = 0;
    std::size_t wordEnd = 0;
    auto takeInitial = [&] {
        if (wordEnd > wordStart) {
            initials += platform::prefixGraphemes(
                std::string_view(text).substr(wordStart, wordEnd - wordStart), 1);
        }
    };
    forEachScalar(text, [&](char32_t character, std::string_view bytes) {
        auto end = static_cast<std::size_t>(bytes.data() + bytes.size() - text.data());
        if (separators.contains(character)) {
            takeInitial();
            wordStart = end;
        }
        wordEnd = end;
    });
    takeInitial();
    return initials;
}

std::optional<double> LauncherNameMatcher::subsequenceCompactness(std::string_view compactQuery,
                                                                  std::string_view compactName) {
    return boundCompactness(Text(std::string(compactQuery)), Text(std::string(compactName)));
}

LauncherNameMatcher::CharacterText::CharacterText(std::string value) : text(std::move(value)) {
    if (isPlainASCII(text)) {
        return;
    }
    ends = platform::graphemeEnds(text);
}

LauncherNameMatcher::PreparedQuery::PreparedQuery(std::string_view query)
    : locale_(platform::currentLocaleIdentifier()),
      localeForm_(makeForm(normalisedText(query, locale_), false)),
      plain_(plainForm(query, locale_, localeForm_, false)) {
    addBytes(localeBytes_, localeForm_.compact.text);
    addBytes(plainBytes_, plain().compact.text);
    const auto& normalised = localeForm_.normalised.text;
    bytewise_ = !plain_ && !normalised.empty() && isPlainASCII(normalised);
    if (bytewise_ && normalised.size() == 1 && localeForm_.compact.text == normalised) {
        single_ = normalised.front();
    }
}

bool LauncherNameMatcher::PreparedQuery::narrows(const PreparedQuery& previous) const {
    if (locale_ != previous.locale_) {
        return false;
    }
    if (previous.localeForm_.normalised.text.empty()) {
        return true; // it matched every name
    }
    // A query that folds to white space alone matches less than what follows it.
    auto extends = [](const Form& current, const Form& earlier) {
        return !earlier.compact.text.empty() && runAt(current.normalised, 0, earlier.normalised) &&
               runAt(current.compact, 0, earlier.compact);
    };
    return extends(localeForm_, previous.localeForm_) && extends(plain(), previous.plain());
}

LauncherNameMatcher::PreparedName::PreparedName(std::string_view name, const std::string& locale)
    : localeForm_(makeForm(normalisedText(name, locale), true)),
      plain_(sharedForm(plainForm(name, locale, localeForm_, true))) {
    // Only letters the folding leaves beyond ASCII ("ł", "ø", "æ") spell differently in ASCII;
    // the transliteration is the costliest step of preparing a name.
    if (isPlainASCII(plain().normalised.text)) {
        return;
    }
    // A name the transliteration leaves as it is (other scripts than Latin) folds to the plain
    // form again.
    const auto spelt = platform::latinASCII(name);
    if (spelt == name) {
        return;
    }
    auto latin = makeForm(normalisedText(spelt, plainLocale), true);
    if (!(latin == plain())) {
        latin_ = std::make_shared<const Form>(std::move(latin));
    }
}

LauncherNameMatcher::PreparedName::PreparedName(std::string_view name)
    : PreparedName(name, platform::currentLocaleIdentifier()) {}

LauncherNameMatcher::NameSummary
LauncherNameMatcher::PreparedName::summary(std::string& texts) const {
    NameSummary summary;
    for (const auto* form : {&localeForm_, plain_.get(), latin_.get()}) {
        if (form) {
            addBytes(summary.bytes, form->normalised.text);
        }
    }
    const auto& [normalised, compact, initials] = localeForm_;
    constexpr std::size_t longest = std::numeric_limits<std::uint8_t>::max();
    summary.plain = !plain_ && !latin_ && normalised.ends.empty() && compact.ends.empty() &&
                    initials.ends.empty() && normalised.text.size() <= longest &&
                    texts.size() + 3 * longest <= std::numeric_limits<std::uint32_t>::max();
    if (!summary.plain) {
        return summary;
    }
    summary.textsAt = static_cast<std::uint32_t>(texts.size());
    summary.normalisedLength = static_cast<std::uint8_t>(normalised.text.size());
    summary.compactLength = static_cast<std::uint8_t>(compact.text.size());
    summary.initialsLength = static_cast<std::uint8_t>(initials.text.size());
    texts += normalised.text;
    texts += compact.text;
    texts += initials.text;
    if (!normalised.text.empty()) {
        summary.first = normalised.text.front();
        summary.oneByte = normalised.text.size() == 1;
    }
    return summary;
}

std::array<std::string_view, 3>
LauncherNameMatcher::PreparedName::distinctTexts(CharacterText Form::*text) const {
    std::array<std::string_view, 3> texts{(localeForm_.*text).text};
    std::size_t count = 1;
    for (const auto* form : {plain_.get(), latin_.get()}) {
        if (form && std::find(texts.begin(), texts.begin() + count, (form->*text).text) ==
                        texts.begin() + count) {
            texts[count++] = (form->*text).text;
        }
    }
    return texts;
}

std::array<std::string_view, 3> LauncherNameMatcher::PreparedName::foldedTexts() const {
    return distinctTexts(&Form::normalised);
}

std::array<std::string_view, 3> LauncherNameMatcher::PreparedName::initialsTexts() const {
    return distinctTexts(&Form::initials);
}

bool LauncherNameMatcher::PreparedName::isBytewise() const {
    return !plain_ && !latin_ && localeForm_.normalised.ends.empty();
}

std::optional<LauncherNameMatcher::Match> LauncherNameMatcher::match(std::string_view query,
                                                                     std::string_view name) {
    return match(PreparedQuery(query), name);
}

std::optional<LauncherNameMatcher::Match> LauncherNameMatcher::match(const PreparedQuery& query,
                                                                     std::string_view name) {
    return match(query, PreparedName(name, query.locale()));
}

std::optional<LauncherNameMatcher::Match>
LauncherNameMatcher::matchReadingName(const PreparedQuery& query, const NameSummary& summary,
                                      std::string_view texts, const PreparedName* name) {
    if (name && !(query.bytewise_ && summary.plain)) {
        return match(query, *name);
    }
    const auto at = texts.substr(summary.textsAt);
    const ByteTexts plain{.normalised = at.substr(0, summary.normalisedLength),
                          .compact = at.substr(summary.normalisedLength, summary.compactLength),
                          .initials = at.substr(summary.normalisedLength + summary.compactLength,
                                                summary.initialsLength)};
    if (query.bytewise_) {
        return matchByteForms(query.localeForm_, plain);
    }
    // A plain name is its one form: as `match` of a prepared name with that form alone.
    if (query.localeForm_.normalised.text.empty()) {
        return Match{Tier::prefix, 0};
    }
    Form form;
    form.normalised = CharacterText(std::string(plain.normalised));
    form.compact = CharacterText(std::string(plain.compact));
    form.initials = CharacterText(std::string(plain.initials));
    auto best = matchForms(query.localeForm_, form);
    if (query.plain_ && !(best && best->tier == Tier::exact)) {
        if (auto other = matchForms(*query.plain_, form); isBetter(other, best)) {
            best = other;
        }
    }
    return best;
}

std::optional<LauncherNameMatcher::Match> LauncherNameMatcher::match(const PreparedQuery& query,
                                                                     const PreparedName& name) {
    if (query.localeForm_.normalised.text.empty()) {
        return Match{Tier::prefix, 0};
    }
    auto best = matchForms(query.localeForm_, name.localeForm_);
    if (best && best->tier == Tier::exact) {
        return best;
    }
    if (query.plain_ || name.plain_) {
        if (auto plain = matchForms(query.plain(), name.plain()); isBetter(plain, best)) {
            best = plain;
        }
    }
    if (name.latin_) {
        if (auto latin = matchForms(query.plain(), *name.latin_); isBetter(latin, best)) {
            best = latin;
        }
    }
    return best;
}

} // namespace tarvello

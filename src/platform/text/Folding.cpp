#include "platform/text/Folding.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/IcuText.h"
#include "platform/text/NonASCIISpan.h"
#include "platform/text/UTF8.h"

#include <unicode/normalizer2.h>

#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include <unicode/uchar.h>

namespace tarvello::platform {

namespace {

const icu::Normalizer2& normalizer(UNormalization2Mode mode, bool compatibility) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = nullptr;
    if (compatibility) {
        instance = icu::Normalizer2::getNFKDInstance(status);
    } else if (mode == UNORM2_DECOMPOSE) {
        instance = icu::Normalizer2::getNFDInstance(status);
    } else {
        instance = icu::Normalizer2::getNFCInstance(status);
    }
    return *instance;
}

bool isWidthVariant(UChar32 character) {
    auto type = u_getIntPropertyValue(character, UCHAR_DECOMPOSITION_TYPE);
    return type == U_DT_WIDE || type == U_DT_NARROW;
}

// Only <wide> and <narrow> compatibility mappings, so "ﬁ" or "²" keep their form. Most text has
// none: it is returned as it is, and ASCII is not looked up.
icu::UnicodeString mappingWidthVariants(icu::UnicodeString text) {
    int32_t first = 0;
    while (first < text.length() &&
           (text.charAt(first) < 0x80 || !isWidthVariant(text.char32At(first)))) {
        first += U16_LENGTH(text.char32At(first));
    }
    if (first >= text.length()) {
        return text;
    }
    const auto& nfkd = normalizer(UNORM2_DECOMPOSE, true);
    icu::UnicodeString result(text, 0, first);
    for (int32_t index = first; index < text.length();) {
        UChar32 character = text.char32At(index);
        icu::UnicodeString mapped;
        if (character >= 0x80 && isWidthVariant(character) &&
            nfkd.getDecomposition(character, mapped)) {
            result.append(mapped);
        } else {
            result.append(character);
        }
        index += U16_LENGTH(character);
    }
    return result;
}

// ASCII holds no marks, so it is not looked up; decomposed text without marks is returned as is.
icu::UnicodeString removingNonspacingMarks(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed = normalizer(UNORM2_DECOMPOSE, false).normalize(text, status);
    const auto isMark = [](UChar32 character) {
        return character >= 0x80 && u_charType(character) == U_NON_SPACING_MARK;
    };
    int32_t first = 0;
    while (first < decomposed.length() && !isMark(decomposed.char32At(first))) {
        first += U16_LENGTH(decomposed.char32At(first));
    }
    if (first >= decomposed.length()) {
        return decomposed;
    }
    icu::UnicodeString result(decomposed, 0, first);
    for (int32_t index = first; index < decomposed.length();) {
        UChar32 character = decomposed.char32At(index);
        if (!isMark(character)) {
            result.append(character);
        }
        index += U16_LENGTH(character);
    }
    return result;
}

icu::UnicodeString foldingCase(icu::UnicodeString text, const std::string& locale) {
    if (usesTurkicCasing(locale)) {
        // Lower-casing under the locale first keeps "İ" (also as I + U+0307) apart from "I".
        text.toLower(icutext::locale(locale));
        return text.foldCase(U_FOLD_CASE_EXCLUDE_SPECIAL_I);
    }
    return text.foldCase(U_FOLD_CASE_DEFAULT);
}

} // namespace

bool usesTurkicCasing(const std::string& locale) {
    // Asked once per folded text; parsing the identifier costs more than most foldings. Two
    // answers are kept, as callers alternate between a locale and the root.
    struct Answer {
        std::string locale;
        bool turkic = false;
    };
    thread_local std::array<std::optional<Answer>, 2> answers;
    for (const auto& answer : answers) {
        if (answer && answer->locale == locale) {
            return answer->turkic;
        }
    }
    std::string language = icutext::locale(locale).getLanguage();
    for (char& byte : language) {
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    }
    bool turkic = language == "tr" || language == "az" || language == "tur" || language == "aze";
    answers[1] = std::move(answers[0]);
    answers[0] = Answer{locale, turkic};
    return turkic;
}

namespace {

icu::UnicodeString foldingUnicode(std::string_view text, FoldingOptions options,
                                  const std::string& locale) {
    icu::UnicodeString folded = icutext::unicode(text);
    if (contains(options, FoldingOptions::widthInsensitive)) {
        folded = mappingWidthVariants(std::move(folded));
    }
    if (contains(options, FoldingOptions::caseInsensitive)) {
        folded = foldingCase(std::move(folded), locale);
    }
    if (contains(options, FoldingOptions::diacriticInsensitive)) {
        folded = removingNonspacingMarks(folded);
    }
    UErrorCode status = U_ZERO_ERROR;
    return normalizer(UNORM2_COMPOSE, false).normalize(folded, status);
}

} // namespace

std::string folding(std::string_view text, FoldingOptions options, const std::string& locale) {
    return icutext::utf8(foldingUnicode(text, options, locale));
}

std::string folding(std::string_view text, FoldingOptions options) {
    return folding(text, options, currentLocaleIdentifier());
}

std::string lowercased(std::string_view text) {
    return icutext::utf8(icutext::unicode(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    return icutext::utf8(icutext::unicode(text).toUpper(icu::Locale::getRoot()));
}

namespace {

constexpr char32_t firstTwoByte = 0x80;
constexpr char32_t pastTwoByte = 0x800;

// Whether a character's folding can never depend on its neighbours: no mark, nothing that
// composes with what stands before it, and no such thing in what it folds to.
bool foldsAlone(UChar32 character) {
    const auto category = u_charType(character);
    return u_getCombiningClass(character) == 0 && category != U_NON_SPACING_MARK &&
           category != U_COMBINING_SPACING_MARK && category != U_ENCLOSING_MARK &&
           u_getIntPropertyValue(character, UCHAR_NFC_QUICK_CHECK) == UNORM_YES;
}

icu::UnicodeString searchFolding(std::string_view text, const std::string& locale) {
    return foldingUnicode(text,
                          FoldingOptions::caseInsensitive | FoldingOptions::diacriticInsensitive |
                              FoldingOptions::widthInsensitive,
                          locale)
        .toLower(icu::Locale::getRoot());
}

// The search key of each two-byte character (Latin, Greek, Cyrillic, Hebrew, Arabic...) that
// folds alone, outside Turkic casing: names in those scripts need no trip through ICU.
class TwoByteFoldings {
public:
    static const TwoByteFoldings& shared() {
        static const TwoByteFoldings foldings;
        return foldings;
    }
    // None for a character that must be folded with its neighbours.
    const std::optional<std::string>& of(char32_t character) const {
        return folded_[character - firstTwoByte];
    }

private:
    TwoByteFoldings() {
        for (auto character = firstTwoByte; character < pastTwoByte; ++character) {
            if (!foldsAlone(static_cast<UChar32>(character))) {
                continue;
            }
            auto folded = searchFolding(encodeUTF8(character), "und");
            bool alone = true;
            for (int32_t index = 0; index < folded.length();
                 index += U16_LENGTH(folded.char32At(index))) {
                alone = alone && foldsAlone(folded.char32At(index));
            }
            if (alone) {
                folded_[character - firstTwoByte] = icutext::utf8(folded);
            }
        }
    }
    std::array<std::optional<std::string>, pastTwoByte - firstTwoByte> folded_;
};

void appendLowerASCII(std::string& into, std::string_view ascii) {
    for (char byte : ascii) {
        into.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte);
    }
}

// Appends the search key of `text` when each of its characters folds alone; false, with nothing
// appended, when one does not.
bool appendFoldedAlone(std::string& into, std::string_view text) {
    const auto& foldings = TwoByteFoldings::shared();
    const auto started = into.size();
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            appendLowerASCII(into, text.substr(at++, 1));
            continue;
        }
        const auto trail = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        const char32_t character = ((lead & 0x1FU) << 6) | (trail & 0x3FU);
        // Two-byte sequences only, and no overlong ones.
        const bool twoByte =
            (lead & 0xE0U) == 0xC0U && (trail & 0xC0U) == 0x80U && character >= firstTwoByte;
        const auto* folded = twoByte ? &foldings.of(character) : nullptr;
        if (!folded || !*folded) {
            into.resize(started);
            return false;
        }
        into += **folded;
        at += 2;
    }
    return true;
}

} // namespace

// Outside Turkic casing ASCII folds to its lower case whatever stands beside it, so only the
// span beyond it is looked at, and goes through ICU only when one of its characters does not
// fold alone; lower-cased there before it goes back to UTF-8.
std::string foldedForSearch(std::string_view text, const std::string& locale) {
    const bool turkic = usesTurkicCasing(locale);
    const NonASCIISpan span(text);
    const auto [begin, end] =
        turkic ? std::pair<std::size_t, std::size_t>{0, text.size()}
               : std::pair<std::size_t, std::size_t>{span.begin, span.empty() ? 0 : span.end};
    std::string result;
    result.reserve(text.size());
    appendLowerASCII(result, text.substr(0, begin));
    const auto beyond = text.substr(begin, end - begin);
    if (!beyond.empty() && (turkic || !appendFoldedAlone(result, beyond))) {
        searchFolding(beyond, locale).toUTF8String(result);
    }
    appendLowerASCII(result, text.substr(end));
    return result;
}

std::string foldedForSearch(std::string_view text) {
    return foldedForSearch(text, currentLocaleIdentifier());
}

} // namespace tarvello::platform

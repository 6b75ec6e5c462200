#include "platform/text/Transliteration.h"

#include "platform/text/IcuText.h"
#include "platform/text/NonASCIISpan.h"

#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarvello::platform {

namespace {

// A transliterator is not safe to share between threads; cloning the shared one is cheap.
std::unique_ptr<icu::Transliterator> makeLatinASCII() {
    static std::once_flag once;
    static std::unique_ptr<icu::Transliterator> prototype;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        prototype.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            prototype.reset();
        }
    });
    return prototype ? std::unique_ptr<icu::Transliterator>(prototype->clone()) : nullptr;
}

// The rules only map characters of the Latin, common and inherited scripts (and the Han
// "〇"): text whose every character beyond ASCII is of another script (Cyrillic, Greek, CJK,
// Arabic...) stays as it is without a trip through ICU.
bool onlyOtherScripts(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t offset = 0; offset < length;) {
        UChar32 character = 0;
        U8_NEXT(bytes, offset, length, character);
        if (character < 0x80) {
            if (character < 0) {
                return false;
            }
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        const auto script = uscript_getScript(character, &status);
        if (U_FAILURE(status) || script == USCRIPT_LATIN || script == USCRIPT_COMMON ||
            script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN || character == 0x3007) {
            return false;
        }
    }
    return true;
}

// One text through the rules.
std::string spelt(icu::Transliterator& rules, std::string_view text) {
    icu::UnicodeString converted = icutext::unicode(text);
    rules.transliterate(converted);
    std::string result;
    converted.toUTF8String(result);
    return result;
}

// Words come back across the names of a list ("Einstellungen", "Éditeur"), and the rules cost
// far more than a lookup: each thread keeps the spellings of the words it met last. Only words
// the rules spell are kept, whole, so a list's words fit and push each other out seldom.
const std::string& speltWord(icu::Transliterator& rules, std::string_view word) {
    constexpr std::size_t kept = 4096;
    thread_local std::unordered_map<std::string, std::string> known;
    std::string key(word);
    if (auto found = known.find(key); found != known.end()) {
        return found->second;
    }
    if (known.size() >= kept) {
        known.clear();
    }
    auto value = spelt(rules, word);
    return known.emplace(std::move(key), std::move(value)).first->second;
}

} // namespace

// The rules map single characters beyond ASCII and drop marks after a letter or digit: ASCII
// stays as it is, so only the words beyond it go through ICU, a word at a time, as no rule
// looks past a space.
std::string latinASCII(std::string_view text) {
    const NonASCIISpan span(text);
    if (span.empty() || onlyOtherScripts(text.substr(span.begin, span.end - span.begin))) {
        return std::string(text);
    }
    thread_local std::unique_ptr<icu::Transliterator> transliterator = makeLatinASCII();
    if (!transliterator) {
        return std::string(text);
    }
    const auto before = text.rfind(' ', span.begin);
    const auto begin = before == std::string_view::npos ? 0 : before + 1;
    const auto end = std::min(text.find(' ', span.end), text.size());
    std::string result(text.substr(0, begin));
    for (auto at = begin; at < end;) {
        auto space = std::min(text.find(' ', at), end);
        const auto word = text.substr(at, space - at);
        if (NonASCIISpan(word).empty() || onlyOtherScripts(word)) {
            result += word;
        } else {
            result += speltWord(*transliterator, word);
        }
        if (space < end) {
            result += ' ';
        }
        at = space + 1;
    }
    result += text.substr(end);
    return result;
}

} // namespace tarvello::platform

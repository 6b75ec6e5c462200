#include "platform/text/Transliteration.h"

#include "platform/text/IcuText.h"
#include "platform/text/NonASCIISpan.h"

#include <unicode/translit.h>

#include <memory>
#include <mutex>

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

} // namespace

// The rules map single characters beyond ASCII and drop marks after a letter or digit: ASCII
// stays as it is, so only the span beyond it (with the character before) goes through ICU.
std::string latinASCII(std::string_view text) {
    const NonASCIISpan span(text);
    if (span.empty()) {
        return std::string(text);
    }
    thread_local std::unique_ptr<icu::Transliterator> transliterator = makeLatinASCII();
    if (!transliterator) {
        return std::string(text);
    }
    icu::UnicodeString converted = icutext::unicode(text.substr(span.begin, span.end - span.begin));
    transliterator->transliterate(converted);
    std::string result(text.substr(0, span.begin));
    converted.toUTF8String(result);
    result += text.substr(span.end);
    return result;
}

} // namespace tarvello::platform

#include "platform/text/Transliteration.h"

#include "platform/text/IcuText.h"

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

std::string latinASCII(std::string_view text) {
    bool ascii = true;
    for (char byte : text) {
        ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
    }
    if (ascii) {
        return std::string(text);
    }
    thread_local std::unique_ptr<icu::Transliterator> transliterator = makeLatinASCII();
    if (!transliterator) {
        return std::string(text);
    }
    icu::UnicodeString converted = icutext::unicode(text);
    transliterator->transliterate(converted);
    return icutext::utf8(converted);
}

} // namespace tarvello::platform

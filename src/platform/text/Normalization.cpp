#include "platform/text/Normalization.h"

#include "platform/text/IcuText.h"
#include "platform/text/UTF8.h"

#include <unicode/normalizer2.h>

namespace tarvello::platform {

namespace {

std::string normalized(std::string_view text, const icu::Normalizer2* normalizer) {
    // Already-normal text is the common case and skips the round trip through UTF-16.
    UErrorCode status = U_ZERO_ERROR;
    icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (isValidUTF8(text) && normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) {
        return std::string(text);
    }
    status = U_ZERO_ERROR;
    return icutext::utf8(normalizer->normalize(icutext::unicode(text), status));
}

} // namespace

std::string normalizedNFC(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    return normalized(text, icu::Normalizer2::getNFCInstance(status));
}

std::string normalizedNFD(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    return normalized(text, icu::Normalizer2::getNFDInstance(status));
}

bool isCanonicallyEquivalent(std::string_view left, std::string_view right) {
    return left == right || normalizedNFC(left) == normalizedNFC(right);
}

} // namespace tarvello::platform

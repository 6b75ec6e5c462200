#include "performance/sampling/PerformanceTextOrder.h"

#include <cstring>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace tarvello {

namespace {

// The POSIX locale's collation is code-point order, which is not case-insensitive; the root
// collation is what a user of that locale expects.
icu::Locale collationLocale() {
    const icu::Locale& locale = icu::Locale::getDefault();
    const char* variant = locale.getVariant();
    if (std::strlen(locale.getLanguage()) == 0 || std::strcmp(variant, "POSIX") == 0) {
        return icu::Locale::getRoot();
    }
    return locale;
}

std::unique_ptr<icu::Collator> makeCollator(bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(collationLocale(), status));
    if (U_FAILURE(status) || !collator) {
        return nullptr;
    }
    collator->setStrength(icu::Collator::SECONDARY);
    if (numeric) {
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    return collator;
}

std::weak_ordering compareWith(const icu::Collator* collator, std::string_view a,
                               std::string_view b) {
    if (!collator) {
        return a <=> b;
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator->compareUTF8(
        icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    if (U_FAILURE(status)) {
        return a <=> b;
    }
    if (result == UCOL_LESS) {
        return std::weak_ordering::less;
    }
    return result == UCOL_GREATER ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

} // namespace

// One collator per thread: the monitor's queue and the main thread sort at the same time.
std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    thread_local const std::unique_ptr<icu::Collator> collator = makeCollator(true);
    return compareWith(collator.get(), a, b);
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    thread_local const std::unique_ptr<icu::Collator> collator = makeCollator(false);
    return compareWith(collator.get(), a, b);
}

} // namespace tarvello

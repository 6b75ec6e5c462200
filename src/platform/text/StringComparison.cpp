#include "platform/text/StringComparison.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/IcuText.h"

#include <map>
#include <memory>
#include <utility>

#include <unicode/coll.h>

namespace tarvello::platform {

namespace {

enum class Order { standard, caseInsensitive };

// The POSIX locale collates by code point, which would make these orders case-sensitive; a
// user of that locale expects the root order.
icu::Locale collationLocale(const std::string& locale) {
    auto icuLocale = icutext::locale(locale);
    if (std::string_view(icuLocale.getVariant()) == "POSIX") {
        return icu::Locale::getRoot();
    }
    return icuLocale;
}

std::unique_ptr<icu::Collator> makeCollator(const std::string& locale, Order order) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(collationLocale(locale), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    if (order == Order::standard) {
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    return collator;
}

// Collators are costly to open and not meant to be shared between threads, so each thread
// keeps its own per locale.
icu::Collator& collator(const std::string& locale, Order order) {
    thread_local std::map<std::pair<std::string, Order>, std::unique_ptr<icu::Collator>> cache;
    auto& entry = cache[{locale, order}];
    if (!entry) {
        entry = makeCollator(locale, order);
    }
    return *entry;
}

std::weak_ordering compare(std::string_view left, std::string_view right, const std::string& locale,
                           Order order) {
    UErrorCode status = U_ZERO_ERROR;
    auto result =
        collator(locale, order)
            .compareUTF8(icu::StringPiece(left.data(), static_cast<int32_t>(left.size())),
                         icu::StringPiece(right.data(), static_cast<int32_t>(right.size())),
                         status);
    if (result == UCOL_LESS) {
        return std::weak_ordering::less;
    }
    if (result == UCOL_GREATER) {
        return std::weak_ordering::greater;
    }
    return std::weak_ordering::equivalent;
}

} // namespace

std::weak_ordering localizedStandardCompare(std::string_view left, std::string_view right,
                                            const std::string& locale) {
    return compare(left, right, locale, Order::standard);
}

std::weak_ordering localizedStandardCompare(std::string_view left, std::string_view right) {
    return localizedStandardCompare(left, right, currentLocaleIdentifier());
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view left, std::string_view right,
                                                   const std::string& locale) {
    return compare(left, right, locale, Order::caseInsensitive);
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view left, std::string_view right) {
    return localizedCaseInsensitiveCompare(left, right, currentLocaleIdentifier());
}

std::string localizedCaseInsensitiveSortKey(std::string_view text, const std::string& locale) {
    auto& instance = collator(locale, Order::caseInsensitive);
    auto unicode = icutext::unicode(text);
    std::string key(64, '\0');
    for (;;) {
        auto length = instance.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                          static_cast<int32_t>(key.size()));
        if (length <= static_cast<int32_t>(key.size())) {
            // The key ends with its own zero byte, which byte order needs no more.
            key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
            return key;
        }
        key.assign(static_cast<std::size_t>(length), '\0');
    }
}

} // namespace tarvello::platform

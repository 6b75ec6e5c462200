#include "performance/sampling/RegistryValueConversions.h"

#include "platform/text/Trimming.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace tarvello {

namespace {

// strtod follows the process locale, which the window toolkit may set; numbers from the
// hardware are always written with a point.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool startsWithBlank(const std::string& text) {
    switch (text.front()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\0':
        return true;
    default:
        return false;
    }
}

std::optional<double> parseDecimal(const std::string& text) {
    if (text.empty() || startsWithBlank(text)) {
        return std::nullopt;
    }
    char* end = nullptr;
    double parsed = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<double> finiteRounded(const std::optional<RegistryValue>& value) {
    auto number = registryDoubleValue(value);
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    return std::round(*number);
}

constexpr double twoToThe63 = 9223372036854775808.0;
constexpr double twoToThe64 = 18446744073709551616.0;

} // namespace

std::optional<double> registryDoubleValue(const std::optional<RegistryValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto* flag = std::get_if<bool>(&*value)) {
        return *flag ? 1.0 : 0.0;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&*value)) {
        return static_cast<double>(*integer);
    }
    if (const auto* integer = std::get_if<std::uint64_t>(&*value)) {
        return static_cast<double>(*integer);
    }
    if (const auto* real = std::get_if<double>(&*value)) {
        return *real;
    }
    if (const auto* real = std::get_if<float>(&*value)) {
        return static_cast<double>(*real);
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return parseDecimal(*text);
    }
    return std::nullopt;
}

std::optional<std::string> registryStringValue(const std::optional<RegistryValue>& value) {
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    if (!text) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*text);
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(std::move(trimmed));
}

std::optional<std::uint64_t> registryUInt64Value(const std::optional<RegistryValue>& value) {
    auto number = registryDoubleValue(value);
    if (!number || !std::isfinite(*number) || *number < 0) {
        return std::nullopt;
    }
    double rounded = std::round(*number);
    if (rounded >= twoToThe64) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(rounded);
}

std::optional<std::int64_t> registryIntValue(const std::optional<RegistryValue>& value) {
    if (value) {
        if (const auto* data = std::get_if<RegistryData>(&*value); data && !data->empty()) {
            std::uint64_t result = 0;
            for (std::size_t index = 0; index < data->size() && index < 8; ++index) {
                result |= static_cast<std::uint64_t>((*data)[index]) << (8 * index);
            }
            if (result >= (std::uint64_t{1} << 63)) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(result);
        }
    }
    auto rounded = finiteRounded(value);
    if (!rounded || *rounded >= twoToThe63 || *rounded < -twoToThe63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*rounded);
}

} // namespace tarvello

// Property-list files, XML or binary, as another program may have written them.

#include "FuzzSupport.h"
#include "platform/core/PropertyList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

constexpr double firstSecond = std::numeric_limits<std::int32_t>::min();
constexpr double lastSecond = std::numeric_limits<std::int32_t>::max();

// Binary files keep every date exactly; XML keeps the second it falls in, within 32-bit seconds,
// and writes the nearest end beyond.
enum class Dates { exact, wholeSeconds };

bool sameDate(double written, double read, Dates dates) {
    if (dates == Dates::exact) {
        return std::bit_cast<std::uint64_t>(written) == std::bit_cast<std::uint64_t>(read);
    }
    double stored = std::isnan(written) ? 0 : std::clamp(written, firstSecond, lastSecond);
    return read == std::floor(stored);
}

// Equal, except that dates may move as `dates` says and NaN equals NaN.
bool equivalent(const PropertyValue& a, const PropertyValue& b, Dates dates) {
    if (a.storage.index() != b.storage.index()) {
        return false;
    }
    if (auto* number = a.get<double>()) {
        auto other = *b.get<double>();
        return *number == other || (std::isnan(*number) && std::isnan(other));
    }
    if (auto* date = a.get<Date>()) {
        return sameDate(date->secondsSinceReferenceDate, b.get<Date>()->secondsSinceReferenceDate,
                        dates);
    }
    if (auto* array = a.get<PropertyArray>()) {
        const auto& other = *b.get<PropertyArray>();
        if (array->size() != other.size()) {
            return false;
        }
        for (std::size_t index = 0; index < array->size(); ++index) {
            if (!equivalent((*array)[index], other[index], dates)) {
                return false;
            }
        }
        return true;
    }
    if (auto* dictionary = a.get<PropertyDictionary>()) {
        const auto& other = *b.get<PropertyDictionary>();
        if (dictionary->size() != other.size()) {
            return false;
        }
        for (auto left = dictionary->begin(), right = other.begin(); left != dictionary->end();
             ++left, ++right) {
            if (left->first != right->first || !equivalent(left->second, right->second, dates)) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = PropertyList::decode(tarvello::fuzz::textOf(data, size));
    if (!value) {
        return 0;
    }
    require(PropertyList::canEncode(*value), "whatever decodes can be written back");
    // Binary files keep every date exactly, XML to the second; all else is kept exactly, and a
    // value written and read once reads the same after every later round.
    for (auto format : {PropertyList::Format::binary, PropertyList::Format::xml}) {
        auto first = PropertyList::encode(*value, format);
        require(first.has_value(), "an encodable value encodes");
        auto reread = PropertyList::decode(*first);
        require(reread.has_value(), "a written file reads back");
        auto dates = format == PropertyList::Format::binary ? Dates::exact : Dates::wholeSeconds;
        require(equivalent(*value, *reread, dates), "a written file keeps the value");
        // Compared as values: the library may lay out equal files in another order.
        auto second = PropertyList::encode(*reread, format);
        require(second.has_value(), "a reread value encodes");
        auto third = PropertyList::decode(*second);
        require(third && equivalent(*reread, *third, Dates::exact),
                "files are stable after one round");
    }
    return 0;
}

// The preferences file of the program's own domain, as found on disk at launch. The parse and
// the domain are fuzzed; writing the file (atomically, with fsync) is not.

#include "FuzzSupport.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>
#include <bit>
#include <cstdint>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

template <class Container>
bool identicalElements(const Container& a, const Container& b, auto same) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

// Values compared as read, doubles and dates to the bit (NaN included), which a binary file keeps.
// Not their encodings: the library shares equal data objects in a file or not depending on where
// they lie in memory, so equal values may encode apart.
bool identical(const PropertyValue& a, const PropertyValue& b) {
    if (a.storage.index() != b.storage.index()) {
        return false;
    }
    auto bits = [](double number) { return std::bit_cast<std::uint64_t>(number); };
    if (auto* number = a.get<double>()) {
        return bits(*number) == bits(*b.get<double>());
    }
    if (auto* date = a.get<Date>()) {
        return bits(date->secondsSinceReferenceDate) ==
               bits(b.get<Date>()->secondsSinceReferenceDate);
    }
    if (auto* array = a.get<PropertyArray>()) {
        return identicalElements(*array, *b.get<PropertyArray>(), identical);
    }
    if (auto* dictionary = a.get<PropertyDictionary>()) {
        return identicalElements(
            *dictionary, *b.get<PropertyDictionary>(), [](const auto& left, const auto& right) {
                return left.first == right.first && identical(left.second, right.second);
            });
    }
    return a == b;
}

PropertyDictionary valuesOf(const UserDefaults& domain) {
    PropertyDictionary values;
    for (const auto& key : domain.keys()) {
        values.emplace(key, *domain.object(key));
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto values = UserDefaults::decodeFile(tarvello::fuzz::textOf(data, size));
    if (!values) {
        return 0;
    }
    auto domain = UserDefaults::makeInMemory(*values);
    require(domain->keys().size() == values->size(), "a readable file loads every key");
    for (const auto& [key, value] : *values) {
        auto loaded = domain->object(key);
        require(loaded && identical(*loaded, value), "a key loads its value");
    }
    require(domain->set("fuzz.marker", std::int64_t{1}), "a plain value can be set");
    auto saved =
        PropertyList::encode(PropertyValue(valuesOf(*domain)), PropertyList::Format::binary);
    require(saved.has_value(), "a loaded domain can be saved");
    auto reread = UserDefaults::decodeFile(*saved);
    require(reread && identical(PropertyValue(*reread), PropertyValue(valuesOf(*domain))),
            "a saved file keeps every key and value");
    return 0;
}

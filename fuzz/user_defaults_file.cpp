// The preferences file of the program's own domain, as found on disk at launch. The parse and
// the domain are fuzzed; writing the file (atomically, with fsync) is not.

#include "FuzzSupport.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

std::string encoded(const PropertyValue& value) {
    return PropertyList::encode(value, PropertyList::Format::binary).value_or("<unencodable>");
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
        require(loaded && encoded(*loaded) == encoded(value), "a key loads its value");
    }
    require(domain->set("fuzz.marker", std::int64_t{1}), "a plain value can be set");
    auto saved =
        PropertyList::encode(PropertyValue(valuesOf(*domain)), PropertyList::Format::binary);
    require(saved.has_value(), "a loaded domain can be saved");
    auto reread = UserDefaults::decodeFile(*saved);
    require(reread && encoded(PropertyValue(*reread)) == encoded(PropertyValue(valuesOf(*domain))),
            "a saved file keeps every key and value");
    return 0;
}

#pragma once

#include "performance/sampling/RegistryValueConversions.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// A dictionary property of a hardware entry, keyed by text.
using RegistryDictionary = std::map<std::string, RegistryValue, std::less<>>;

inline std::optional<RegistryValue>
registryDictionaryValue(const std::optional<RegistryDictionary>& dictionary, std::string_view key) {
    if (!dictionary) {
        return std::nullopt;
    }
    auto found = dictionary->find(key);
    if (found == dictionary->end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace tarvello

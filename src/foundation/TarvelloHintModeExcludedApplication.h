#pragma once

#include "platform/core/PropertyValue.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// An application in which hint mode is off. Equality uses all three fields; an absent bundle
// identifier differs from every present one.
struct TarvelloHintModeExcludedApplication {
    std::optional<std::string> bundleIdentifier; // trimmed
    std::string bundlePath;                      // standardized
    std::string displayName;

    bool operator==(const TarvelloHintModeExcludedApplication&) const = default;

    // {"bundleIdentifier": text (left out when absent), "bundlePath": text, "displayName": text}.
    nlohmann::json toJSON() const;
    // None unless "bundlePath" and "displayName" are text and "bundleIdentifier", when present
    // and not null, is text. Other keys are ignored.
    static std::optional<TarvelloHintModeExcludedApplication> fromJSON(const nlohmann::json& json);

    // Keeps an entry unless one kept before it has the same bundle identifier (both present) or
    // the same bundle path; the display name takes no part.
    static std::vector<TarvelloHintModeExcludedApplication>
    deduplicated(const std::vector<TarvelloHintModeExcludedApplication>& applications);

    // The stored form: a compact JSON array. None when a text is not valid UTF-8.
    static std::optional<platform::PropertyData>
    encodeList(const std::vector<TarvelloHintModeExcludedApplication>& applications);
    // Reads the elements that decode and skips the others, so that one damaged entry does not
    // hide (and on the next save erase) the rest. Not an array: empty.
    static std::vector<TarvelloHintModeExcludedApplication>
    decodeList(const platform::PropertyData& data);
};

} // namespace tarvello

template <>
struct std::hash<tarvello::TarvelloHintModeExcludedApplication> {
    std::size_t operator()(const tarvello::TarvelloHintModeExcludedApplication& application) const;
};

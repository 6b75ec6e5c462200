#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// One recorded key of a user shortcut: its virtual key code and the name shown for it.
struct TarvelloRecordedKey {
    std::uint16_t keyCode = 0;
    std::string displayName;

    bool operator==(const TarvelloRecordedKey&) const = default;

    // The name shown for a key, from its code and what it typed without modifiers: "Return",
    // "Space", the arrows by name, a printable character upper-cased, else "Key <code>".
    static std::string makeDisplayName(std::uint16_t keyCode,
                                       const std::optional<std::string>& characters);

    // {"keyCode": number, "displayName": text}; none unless the code is a whole number that
    // fits 16 bits and the name is text.
    nlohmann::json toJSON() const;
    static std::optional<TarvelloRecordedKey> fromJSON(const nlohmann::json& json);
};

} // namespace tarvello

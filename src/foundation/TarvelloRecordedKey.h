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

    // {"keyCode": number, "displayName": text}; none unless the code is a whole number that
    // fits 16 bits and the name is text.
    nlohmann::json toJSON() const;
    static std::optional<TarvelloRecordedKey> fromJSON(const nlohmann::json& json);
};

} // namespace tarvello

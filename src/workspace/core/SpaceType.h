#pragma once

#include <cstdint>
#include <optional>

namespace tarvello {

// The kind of a Space as the window server reports it; other raw values give no kind.
enum class SLSSpaceType : std::uint64_t {
    user = 0,
    system = 2,
    fullscreen = 4,
};

constexpr std::optional<SLSSpaceType> spaceTypeFromRawValue(std::int64_t raw) {
    switch (raw) {
    case 0:
        return SLSSpaceType::user;
    case 2:
        return SLSSpaceType::system;
    case 4:
        return SLSSpaceType::fullscreen;
    default:
        return std::nullopt;
    }
}

} // namespace tarvello

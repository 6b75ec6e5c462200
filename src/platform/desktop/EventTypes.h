#pragma once

#include <cstdint>

namespace tarvello::platform {

// The input event types the taps see, by their raw values.
namespace EventType {
inline constexpr std::uint32_t leftMouseDown = 1;
inline constexpr std::uint32_t leftMouseUp = 2;
inline constexpr std::uint32_t rightMouseDown = 3;
inline constexpr std::uint32_t rightMouseUp = 4;
inline constexpr std::uint32_t mouseMoved = 5;
inline constexpr std::uint32_t leftMouseDragged = 6;
inline constexpr std::uint32_t rightMouseDragged = 7;
inline constexpr std::uint32_t keyDown = 10;
inline constexpr std::uint32_t keyUp = 11;
inline constexpr std::uint32_t flagsChanged = 12;
inline constexpr std::uint32_t otherMouseDown = 25;
inline constexpr std::uint32_t otherMouseUp = 26;
inline constexpr std::uint32_t otherMouseDragged = 27;
inline constexpr std::uint32_t tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr std::uint32_t tapDisabledByUserInput = 0xFFFFFFFF;

// A press or release of a mouse button.
inline constexpr bool isMouseButton(std::uint32_t type) {
    return type == leftMouseDown || type == leftMouseUp || type == rightMouseDown ||
           type == rightMouseUp || type == otherMouseDown || type == otherMouseUp;
}
} // namespace EventType

} // namespace tarvello::platform

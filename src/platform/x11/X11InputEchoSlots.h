#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvello::platform {

// Where the input stream counts the echoes of the key and button events it sends itself, shared
// by the files of X11InputStream (the only ones to include this).
inline namespace x11inputechoes {

inline constexpr std::size_t keyEchoes = 0;
inline constexpr std::size_t buttonEchoes = 2 * 256;

inline std::size_t keySlot(std::uint8_t key, bool press) {
    return keyEchoes + key * 2u + (press ? 1 : 0);
}

inline std::size_t buttonSlot(std::uint8_t button, bool press) {
    return buttonEchoes + (button % 32u) * 2u + (press ? 1 : 0);
}

} // namespace x11inputechoes

} // namespace tarvello::platform

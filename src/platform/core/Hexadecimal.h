#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarvello::platform {

// The value of one hexadecimal digit in either case, or -1 for any other character.
constexpr int hexDigitValue(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return -1;
}

// Two lower-case hexadecimal digits per byte, without separators.
inline std::string lowercaseHexString(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

} // namespace tarvello::platform

#include "platform/text/UTF8.h"

#include <cstdint>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace tarvello::platform {

namespace {

bool isScalarValue(char32_t scalar) {
    return scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
}

template <class Visitor>
void forEachScalar(std::string_view text, Visitor visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t length = text.size();
    std::size_t index = 0;
    while (index < length) {
        UChar32 scalar;
        U8_NEXT_OR_FFFD(bytes, index, length, scalar);
        visit(static_cast<char32_t>(scalar));
    }
}

} // namespace

std::u32string decodeUTF8(std::string_view text) {
    std::u32string scalars;
    scalars.reserve(text.size());
    forEachScalar(text, [&](char32_t scalar) { scalars.push_back(scalar); });
    return scalars;
}

void appendUTF8(std::string& text, char32_t scalar) {
    if (!isScalarValue(scalar)) {
        scalar = replacementCharacter;
    }
    if (scalar < 0x80) {
        text.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        text.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        text.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        text.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

std::string encodeUTF8(char32_t scalar) {
    std::string text;
    appendUTF8(text, scalar);
    return text;
}

std::string encodeUTF8(std::u32string_view scalars) {
    std::string text;
    text.reserve(scalars.size());
    for (char32_t scalar : scalars) {
        appendUTF8(text, scalar);
    }
    return text;
}

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t length = text.size();
    std::size_t index = 0;
    while (index < length) {
        UChar32 scalar;
        U8_NEXT(bytes, index, length, scalar);
        if (scalar < 0) {
            return false;
        }
    }
    return true;
}

std::string validUTF8(std::string_view text) {
    if (isValidUTF8(text)) {
        return std::string(text);
    }
    std::string valid;
    valid.reserve(text.size() + 8);
    forEachScalar(text, [&](char32_t scalar) { appendUTF8(valid, scalar); });
    return valid;
}

std::u16string encodeUTF16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    forEachScalar(text, [&](char32_t scalar) {
        if (scalar < 0x10000) {
            units.push_back(static_cast<char16_t>(scalar));
        } else {
            units.push_back(static_cast<char16_t>(U16_LEAD(scalar)));
            units.push_back(static_cast<char16_t>(U16_TRAIL(scalar)));
        }
    });
    return units;
}

std::string decodeUTF16(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    std::size_t index = 0;
    while (index < units.size()) {
        UChar32 scalar;
        U16_NEXT_OR_FFFD(units.data(), index, units.size(), scalar);
        appendUTF8(text, static_cast<char32_t>(scalar));
    }
    return text;
}

} // namespace tarvello::platform

#include "platform/text/Trimming.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tarvello::platform {

bool isNewline(char32_t character) {
    return (character >= 0x0A && character <= 0x0D) || character == 0x85 || character == 0x2028 ||
           character == 0x2029;
}

bool isWhitespaceOrNewline(char32_t character) {
    return character == 0x09 || isNewline(character) ||
           u_charType(static_cast<UChar32>(character)) == U_SPACE_SEPARATOR;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());

    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 character;
        U8_NEXT(bytes, next, length, character);
        if (character < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(character))) {
            break;
        }
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 character;
        U8_PREV(bytes, start, previous, character);
        if (character < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(character))) {
            break;
        }
        end = previous;
    }
    return std::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::vector<std::string> splittingAtWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::vector<std::string> pieces;
    std::int32_t pieceStart = 0;
    std::int32_t index = 0;
    auto closePiece = [&](std::int32_t end) {
        if (end > pieceStart) {
            pieces.emplace_back(text.substr(static_cast<std::size_t>(pieceStart),
                                            static_cast<std::size_t>(end - pieceStart)));
        }
    };
    while (index < length) {
        std::int32_t next = index;
        UChar32 character;
        U8_NEXT(bytes, next, length, character);
        if (character >= 0 && isWhitespaceOrNewline(static_cast<char32_t>(character))) {
            closePiece(index);
            pieceStart = next;
        }
        index = next;
    }
    closePiece(length);
    return pieces;
}

} // namespace tarvello::platform

#include "platform/security/Base64.h"

#include <array>

namespace tarvello::platform {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int notInAlphabet = -1;

constexpr std::array<int, 256> makeDecodingTable() {
    std::array<int, 256> table{};
    table.fill(notInAlphabet);
    for (int index = 0; index < 64; ++index) {
        table[static_cast<unsigned char>(alphabet[index])] = index;
    }
    return table;
}

constexpr auto decodingTable = makeDecodingTable();

} // namespace

std::string base64Encoded(ByteView bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        std::uint32_t group = (bytes[index] << 16) | (bytes[index + 1] << 8) | bytes[index + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    std::size_t remaining = bytes.size() - index;
    if (remaining > 0) {
        std::uint32_t group = bytes[index] << 16;
        if (remaining == 2) {
            group |= bytes[index + 1] << 8;
        }
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += remaining == 2 ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

bool base64Decode(std::string_view text, Bytes& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        bool last = index + 4 == text.size();
        std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t offset = 0; offset < 4; ++offset) {
            int value = 0;
            if (offset < digits) {
                value = decodingTable[static_cast<unsigned char>(text[index + offset])];
                if (value == notInAlphabet) {
                    bytes.clear();
                    return false;
                }
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (digits > 2) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        if (digits > 3) {
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
    }
    return true;
}

std::optional<Bytes> base64Decoded(std::string_view text) {
    Bytes bytes;
    if (!base64Decode(text, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace tarvello::platform

#include "platform/text/UUID.h"

#include "platform/core/Hexadecimal.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/random.h>

namespace tarvello::platform {

namespace {

constexpr std::size_t textLength = 36;

bool isHyphenPosition(std::size_t index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

std::string written(const UUID& uuid, const char* digits, bool hyphens) {
    std::string text;
    text.reserve(textLength);
    for (std::size_t index = 0; index < uuid.bytes.size(); ++index) {
        if (hyphens && (index == 4 || index == 6 || index == 8 || index == 10)) {
            text.push_back('-');
        }
        text.push_back(digits[uuid.bytes[index] >> 4]);
        text.push_back(digits[uuid.bytes[index] & 0x0F]);
    }
    return text;
}

void fillRandom(std::uint8_t* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        ssize_t result = ::getrandom(bytes + filled, count - filled, 0);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The kernel's random source is older than this program; without it no identifier
            // can be trusted to be unique.
            std::abort();
        }
        filled += static_cast<std::size_t>(result);
    }
}

} // namespace

UUID UUID::random() {
    UUID uuid;
    fillRandom(uuid.bytes.data(), uuid.bytes.size());
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != textLength) {
        return std::nullopt;
    }
    UUID uuid;
    std::size_t nibble = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isHyphenPosition(index)) {
            if (text[index] != '-') {
                return std::nullopt;
            }
            continue;
        }
        int value = hexDigitValue(text[index]);
        if (value < 0) {
            return std::nullopt;
        }
        auto& byte = uuid.bytes[nibble / 2];
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
        ++nibble;
    }
    return uuid;
}

std::string UUID::uuidString() const {
    return written(*this, "0123456789ABCDEF", true);
}

std::string UUID::lowercaseString() const {
    return written(*this, "0123456789abcdef", true);
}

std::string UUID::hexDigits() const {
    return written(*this, "0123456789abcdef", false);
}

bool isCanonicalLowercaseUUID(std::string_view text) {
    auto uuid = UUID::parse(text);
    return uuid && uuid->lowercaseString() == text;
}

} // namespace tarvello::platform

std::size_t std::hash<tarvello::platform::UUID>::operator()(
    const tarvello::platform::UUID& uuid) const noexcept {
    std::size_t value = 0;
    for (auto byte : uuid.bytes) {
        value = value * 131 + byte;
    }
    return value;
}

#include "foundation/DisplayText.h"

#include "platform/text/CharacterClasses.h"
#include "platform/text/Graphemes.h"
#include "platform/text/UTF8.h"

namespace tarvello {

namespace {

bool isDisplayWhitespace(char32_t scalar) {
    return platform::isSeparatorCharacter(scalar) || scalar == U'\t' ||
           (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85;
}

} // namespace

std::string sanitizeDisplayScalar(char32_t scalar) {
    if (isDisplayWhitespace(scalar)) {
        return " ";
    }
    if (platform::isControlCharacter(scalar) || platform::isFormatCharacter(scalar)) {
        return "";
    }
    return platform::encodeUTF8(scalar);
}

std::optional<std::string> sanitizedDisplayText(std::optional<std::string_view> text,
                                                int maximumLength) {
    if (!text || maximumLength <= 0) {
        return std::nullopt;
    }
    std::string joined;
    bool pendingSpace = false;
    for (char32_t scalar : platform::decodeUTF8(*text)) {
        auto mapped = sanitizeDisplayScalar(scalar);
        if (mapped == " ") {
            pendingSpace = !joined.empty();
            continue;
        }
        if (mapped.empty()) {
            continue;
        }
        if (pendingSpace) {
            joined += ' ';
            pendingSpace = false;
        }
        joined += mapped;
    }
    if (joined.empty()) {
        return std::nullopt;
    }
    return std::string(platform::prefixGraphemes(joined, static_cast<std::size_t>(maximumLength)));
}

} // namespace tarvello

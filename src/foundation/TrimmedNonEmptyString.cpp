#include "foundation/TrimmedNonEmptyString.h"

#include "platform/text/Trimming.h"

namespace tarvello {

std::optional<std::string> trimmedNonEmptyString(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace tarvello

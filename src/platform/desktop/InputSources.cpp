#include "platform/desktop/InputSources.h"

#include "platform/desktop/Desktop.h"

#include <algorithm>

namespace tarvello::platform {

KeyText KeyText::fromUTF16(std::u16string_view text) {
    KeyText result;
    result.length = static_cast<std::uint8_t>(std::min(text.size(), capacity));
    std::copy_n(text.begin(), result.length, result.units.begin());
    return result;
}

InputSources& InputSources::current() {
    return Desktop::current().inputSources();
}

} // namespace tarvello::platform

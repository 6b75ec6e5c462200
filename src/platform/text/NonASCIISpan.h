#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tarvello::platform {

// Where a text's bytes beyond ASCII lie: from the character before the first of them (a
// combining mark may belong to it) to the last. Empty (begin == end) for ASCII text.
struct NonASCIISpan {
    std::size_t begin = 0;
    std::size_t end = 0;

    explicit NonASCIISpan(std::string_view text) {
        const auto beyond = [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; };
        const auto first = std::find_if(text.begin(), text.end(), beyond);
        if (first == text.end()) {
            return;
        }
        const auto last = std::find_if(text.rbegin(), text.rend(), beyond).base();
        begin = static_cast<std::size_t>(first - text.begin());
        begin -= begin > 0 ? 1 : 0;
        end = static_cast<std::size_t>(last - text.begin());
    }
    bool empty() const { return begin == end; }
};

} // namespace tarvello::platform

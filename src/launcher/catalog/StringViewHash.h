#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tarvello {

// Hashes a string key by its text, so that a map of strings can be looked up with a view
// (with `std::equal_to<>`) and no string is made per look-up.
struct StringViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

} // namespace tarvello

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Extended grapheme clusters (user-perceived characters) of UTF-8 text. The views point into
// the given text. An ill-formed byte counts as a character of its own.
std::vector<std::string_view> graphemeClusters(std::string_view text);
std::size_t graphemeCount(std::string_view text);
// The first `count` characters (the whole text when it has fewer).
std::string_view prefixGraphemes(std::string_view text, std::size_t count);
// The longest run of whole characters from the start that takes at most `bytes` bytes.
std::string_view prefixGraphemesWithinBytes(std::string_view text, std::size_t bytes);
// The byte offset after each character, made to size.
std::vector<std::uint32_t> graphemeEnds(std::string_view text);
// Calls `visit` with each character in order until it returns false.
void forEachGrapheme(std::string_view text,
                     const std::function<bool(std::string_view cluster)>& visit);

} // namespace tarvello::platform

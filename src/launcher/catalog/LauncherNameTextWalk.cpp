#include "launcher/catalog/LauncherNameTextWalk.h"

#include <algorithm>

namespace tarvello {

namespace {

// Never in a query of ASCII characters.
constexpr char otherCharacter = static_cast<char>(0x80);

} // namespace

std::uint64_t LauncherNameTextWalk::byteBits(std::string_view text) {
    std::uint64_t bits = 0;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        unsigned bit = 0;
        if (byte >= 'a' && byte <= 'z') {
            bit = byte - 'a';
        } else if (byte >= 'A' && byte <= 'Z') {
            bit = 26 + (byte - 'A') % 12;
        } else if (byte >= '0' && byte <= '9') {
            bit = 38 + (byte - '0');
        } else {
            bit = 48 + byte % 16;
        }
        bits |= std::uint64_t{1} << bit;
    }
    return bits;
}

void LauncherNameTextWalk::add(const LauncherNameMatcher::CharacterText& text, std::uint32_t name) {
    const auto at = store_.size();
    if (text.ends.empty()) {
        store_ += text.text;
    } else {
        for (std::size_t character = 0, start = 0; character < text.characterCount(); ++character) {
            const auto end = text.end(character);
            const auto byte = static_cast<unsigned char>(text.text[start]);
            store_ += end - start == 1 && byte < 0x80 ? text.text[start] : otherCharacter;
            start = end;
        }
    }
    const auto length = store_.size() - at;
    if (length > longest || store_.size() > 0xFFFFFFFFU) {
        usable_ = false;
        store_.resize(at);
        return;
    }
    longestText_ = std::max(longestText_, length);
    texts_.push_back({.at = static_cast<std::uint32_t>(at),
                      .name = name,
                      .length = static_cast<std::uint16_t>(length),
                      .shared = 0});
}

void LauncherNameTextWalk::reserve(std::size_t count, std::size_t bytes) {
    texts_.reserve(count);
    store_.reserve(bytes);
}

void LauncherNameTextWalk::finish() {
    std::string_view before;
    for (auto& entry : texts_) {
        const auto current = text(entry);
        const auto common =
            std::mismatch(before.begin(), before.begin() + std::min(before.size(), current.size()),
                          current.begin())
                .first -
            before.begin();
        entry.shared = static_cast<std::uint16_t>(common);
        entry.bytes = byteBits(current);
        before = current;
    }
}

} // namespace tarvello

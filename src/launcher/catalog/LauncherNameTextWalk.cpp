#include "launcher/catalog/LauncherNameTextWalk.h"

#include <algorithm>

namespace tarvello {

namespace {

// The code shared by characters beyond ASCII once each other code is taken.
constexpr char sharedCode = static_cast<char>(0x80);
constexpr unsigned firstOwnCode = 0x81;

} // namespace

std::uint64_t LauncherNameTextWalk::byteBits(std::string_view text) {
    std::uint64_t bits = 0;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        unsigned bit = 0;
        if (byte >= 'a' && byte <= 'z') {
            bit = byte - 'a';
        } else if (byte >= '0' && byte <= '9') {
            bit = 26 + (byte - '0');
        } else if (byte < 0x80) {
            bit = 36 + byte % 12;
        } else {
            bit = 48 + byte % 16;
        }
        bits |= std::uint64_t{1} << bit;
    }
    return bits;
}

char LauncherNameTextWalk::codeOf(std::string_view character) {
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
        return character[0];
    }
    auto found = codes_.find(character);
    if (found == codes_.end()) {
        const auto next = firstOwnCode + codes_.size();
        found = codes_
                    .emplace(std::string(character),
                             next <= 0xFF ? static_cast<char>(next) : sharedCode)
                    .first;
    }
    return found->second;
}

std::optional<LauncherNameTextWalk::Coded>
LauncherNameTextWalk::coded(const LauncherNameMatcher::CharacterText& text) const {
    Coded coded{.text = {}, .exact = true};
    coded.text.reserve(text.characterCount());
    for (std::size_t character = 0, start = 0; character < text.characterCount(); ++character) {
        const auto end = text.end(character);
        const auto bytes = std::string_view(text.text).substr(start, end - start);
        start = end;
        if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
            coded.text += bytes[0];
            continue;
        }
        const auto found = codes_.find(bytes);
        if (found == codes_.end()) {
            return std::nullopt;
        }
        coded.text += found->second;
        coded.exact = coded.exact && found->second != sharedCode;
    }
    return coded;
}

void LauncherNameTextWalk::add(const LauncherNameMatcher::CharacterText& text, std::uint32_t name) {
    const auto at = store_.size();
    if (text.ends.empty()) {
        store_ += text.text;
    } else {
        for (std::size_t character = 0, start = 0; character < text.characterCount(); ++character) {
            const auto end = text.end(character);
            store_ += codeOf(std::string_view(text.text).substr(start, end - start));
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
    const auto blocks = (texts_.size() + blockSize - 1) / blockSize;
    blocks_.assign(blocks, {.bytes = 0, .shared = longest});
    blockPairs_.assign(blocks, PairBits{});
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        auto& entry = texts_[index];
        auto& block = blocks_[index / blockSize];
        auto& pairs = blockPairs_[index / blockSize];
        block.bytes |= entry.bytes;
        block.shared = std::min(block.shared, entry.shared);
        const auto bytes = text(entry);
        for (std::size_t at = 1; at < bytes.size(); ++at) {
            const auto bit = pairBit(bytes[at - 1], bytes[at]);
            pairs[bit / 64] |= std::uint64_t{1} << (bit % 64);
            entry.pairs |= std::uint32_t{1} << (bit % 32);
        }
    }
}

} // namespace tarvello

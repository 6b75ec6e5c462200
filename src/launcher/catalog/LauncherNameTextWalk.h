#pragma once

#include "launcher/catalog/LauncherNameMatcher.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvello {

// Texts of a list's distinct names, a byte per character: a character that is one ASCII byte
// stays, any other takes a code of its own above ASCII while codes last, then one they share.
// A query spelt in the same codes holds a text's characters where it holds its bytes; with a
// shared code the answer is only a candidate the caller matches again. Each text is kept
// with the length it shares with the text before it, so that a walk over all of them reads a
// beginning they share once, and stops early where the beginning settles the answer for every
// text bearing it: add texts sharing beginnings one after another. Immutable once finished;
// any thread.
class LauncherNameTextWalk final {
public:
    // The longest text a walk reads; a longer one makes the walk unusable.
    static constexpr std::size_t longest = 0xFFFF;

    // A text of the distinct name `name`, after the one it is likeliest to begin as.
    void add(const LauncherNameMatcher::CharacterText& text, std::uint32_t name);
    // Room for `count` texts of `bytes` bytes in all, or fewer.
    void reserve(std::size_t count, std::size_t bytes);
    void finish();
    bool usable() const { return usable_; }
    std::size_t size() const { return texts_.size(); }

    // A query's characters in the texts' codes; none when a character is in no text.
    struct Coded {
        std::string text;
        bool exact = true; // no character took the shared code
    };
    std::optional<Coded> coded(const LauncherNameMatcher::CharacterText& text) const;

    // Calls `found(name)` for every text holding `run` (coded, at most 255 bytes) character
    // for character, a name once per text holding it.
    template <class Found>
    void forEachHolding(std::string_view run, Found found) const;
    // Calls `found(name, first, last)` for every text holding the characters of `subsequence`
    // (coded, at most 255 bytes) in order, with the characters the earliest of them bind to.
    template <class Found>
    void forEachHoldingInOrder(std::string_view subsequence, Found found) const;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct Text {
        std::uint32_t at = 0;
        std::uint32_t name = 0;
        std::uint16_t length = 0;
        std::uint16_t shared = 0; // with the text before
        std::uint32_t pairs = 0;  // its `pairBit`s, folded to 32
        std::uint64_t bytes = 0;  // `byteBits` of its bytes
    };
    std::string_view text(const Text& text) const { return {store_.data() + text.at, text.length}; }
    // A bit for each letter and digit, a few for all other bytes: a text lacking a bit of a
    // query's cannot hold the query.
    static std::uint64_t byteBits(std::string_view text);
    // A bit out of `pairBitCount` for two bytes side by side: a text lacking the bit of a pair
    // of a run's cannot hold the run.
    static constexpr unsigned pairBitCount = 512;
    using PairBits = std::array<std::uint64_t, pairBitCount / 64>;
    static unsigned pairBit(char first, char second) {
        const auto pair = static_cast<std::uint32_t>(static_cast<unsigned char>(first)) << 8 |
                          static_cast<unsigned char>(second);
        return (pair * 0x9E3779B1U) >> (32 - 9);
    }
    char codeOf(std::string_view character);

    // Texts a block at a time: what any of them holds, and the least any shares with the text
    // before it, so that a walk passes over a block none of whose texts can hold a query.
    static constexpr std::size_t blockSize = 16;
    struct Block {
        std::uint64_t bytes = 0;
        std::uint16_t shared = 0;
    };
    // Whether the block starting at text `index` can be passed over; then `index` is its last
    // text and the walk stands after it. `pairs`: those a run needs, when it is one.
    bool passesOver(std::size_t& index, std::uint64_t wanted, const PairBits* pairs,
                    std::size_t& valid, std::size_t& settled) const {
        if (index % blockSize != 0) {
            return false;
        }
        const auto& block = blocks_[index / blockSize];
        if ((wanted & ~block.bytes) == 0 &&
            (!pairs || holdsAll(blockPairs_[index / blockSize], *pairs))) {
            return false;
        }
        valid = std::min<std::size_t>(valid, block.shared);
        settled = longest + 1;
        index += blockSize - 1;
        return true;
    }

    static bool holdsAll(const PairBits& held, const PairBits& wanted) {
        std::uint64_t lacking = 0;
        for (std::size_t word = 0; word < wanted.size(); ++word) {
            lacking |= wanted[word] & ~held[word];
        }
        return lacking == 0;
    }

    std::string store_;
    std::vector<Text> texts_;
    std::vector<Block> blocks_;
    std::vector<PairBits> blockPairs_; // by block
    std::unordered_map<std::string, char, TextHash, std::equal_to<>> codes_;
    std::size_t longestText_ = 0;
    bool usable_ = true;
};

// One automaton state per byte read: the longest prefix of the run ending there.
template <class Found>
void LauncherNameTextWalk::forEachHolding(std::string_view run, Found found) const {
    const auto length = run.size();
    // next[state * 256 + byte], built from the run's failure links.
    std::vector<std::uint8_t> next((length + 1) * 256, 0);
    next[static_cast<unsigned char>(run[0])] = 1;
    for (std::size_t state = 1, fallback = 0; state <= length; ++state) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            next[state * 256 + byte] = next[fallback * 256 + byte];
        }
        if (state < length) {
            const auto byte = static_cast<unsigned char>(run[state]);
            next[state * 256 + byte] = static_cast<std::uint8_t>(state + 1);
            fallback = next[fallback * 256 + byte];
        }
    }
    const auto wanted = byteBits(run);
    PairBits pairs{};
    std::uint32_t textPairs = 0;
    for (std::size_t at = 1; at < length; ++at) {
        const auto bit = pairBit(run[at - 1], run[at]);
        pairs[bit / 64] |= std::uint64_t{1} << (bit % 64);
        textPairs |= std::uint32_t{1} << (bit % 32);
    }
    std::vector<std::uint8_t> states(longestText_ + 1, 0);
    std::size_t valid = 0;             // bytes of the current text whose states are known
    std::size_t settled = longest + 1; // a prefix this long of the current text holds the run
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        if (passesOver(index, wanted, &pairs, valid, settled)) {
            continue;
        }
        const auto& entry = texts_[index];
        valid = std::min<std::size_t>(valid, entry.shared);
        if (settled <= entry.shared) {
            found(entry.name);
            continue;
        }
        settled = longest + 1;
        if ((wanted & ~entry.bytes) != 0 || (textPairs & ~entry.pairs) != 0) {
            continue;
        }
        const auto bytes = text(entry);
        auto state = states[valid];
        while (valid < bytes.size()) {
            state = next[state * 256U + static_cast<unsigned char>(bytes[valid])];
            states[++valid] = state;
            if (state == length) {
                settled = valid;
                found(entry.name);
                break;
            }
        }
    }
}

template <class Found>
void LauncherNameTextWalk::forEachHoldingInOrder(std::string_view subsequence, Found found) const {
    const auto length = subsequence.size();
    // Per byte read: how many characters are bound and where the first one was.
    struct State {
        std::uint16_t first = 0;
        std::uint8_t bound = 0;
    };
    const auto wanted = byteBits(subsequence);
    std::vector<State> states(longestText_ + 1);
    std::size_t valid = 0;
    std::size_t settled = longest + 1;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        if (passesOver(index, wanted, nullptr, valid, settled)) {
            continue;
        }
        const auto& entry = texts_[index];
        valid = std::min<std::size_t>(valid, entry.shared);
        if (settled <= entry.shared) {
            found(entry.name, first, last);
            continue;
        }
        settled = longest + 1;
        if ((wanted & ~entry.bytes) != 0) {
            continue;
        }
        const auto bytes = text(entry);
        auto state = states[valid];
        while (valid < bytes.size()) {
            if (bytes[valid] == subsequence[state.bound]) {
                if (state.bound == 0) {
                    state.first = static_cast<std::uint16_t>(valid);
                }
                ++state.bound;
            }
            states[++valid] = state;
            if (state.bound == length) {
                settled = valid;
                first = state.first;
                last = static_cast<std::uint16_t>(valid - 1);
                found(entry.name, first, last);
                break;
            }
        }
    }
}

} // namespace tarvello

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvello {

// A short subsequence's bytes, to find where each stands in a short text 16 bytes at a time: the
// earliest binding then follows from those places as bits. The text must be followed by 15
// bytes that may be read (the walk's store keeps them after its last text).
class LauncherInOrderLanes final {
public:
    static constexpr std::size_t longestText = 64;
    static constexpr std::size_t longestSubsequence = 16;
    // How many bytes after a text a read may touch.
    static constexpr std::size_t readsPast = 15;

    explicit LauncherInOrderLanes(std::string_view subsequence);
    // Whether `bind` answers for `bytes`.
    bool binds(std::string_view bytes) const { return usable_ && bytes.size() <= longestText; }
    // Whether `bytes` holds the subsequence in order, each byte bound to its earliest place
    // after the one before; then `first` and `last` are the first's and the last's. False too
    // when it cannot answer (see `binds`).
    bool bind(std::string_view bytes, std::size_t& first, std::size_t& last) const;
    // Whether `bytes`, followed as a bound text is, holds `run` side by side: a longer run's
    // first two bytes are looked for 16 places at a time.
    static bool holdsRun(std::string_view bytes, std::string_view run);

private:
    template <std::size_t Chunks>
    bool bindChunks(const char* bytes, std::size_t length, std::size_t& first,
                    std::size_t& last) const;

    std::string_view subsequence_;
    // Each distinct byte once, in all 16 lanes: a byte the subsequence repeats is looked for
    // once.
    std::array<std::array<char, 16>, longestSubsequence> distinct_{};
    std::size_t distinctCount_ = 0;
    // Per character of the subsequence, its byte's place in `distinct_`.
    std::array<std::uint8_t, longestSubsequence> slot_{};
    bool usable_ = false;
};

} // namespace tarvello

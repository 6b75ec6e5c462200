#pragma once

#include <cstddef>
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

private:
    std::string_view subsequence_;
    bool usable_ = false;
};

} // namespace tarvello

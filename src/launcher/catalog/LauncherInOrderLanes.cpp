#include "launcher/catalog/LauncherInOrderLanes.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvello {

LauncherInOrderLanes::LauncherInOrderLanes(std::string_view subsequence)
    : subsequence_(subsequence) {
#if defined(__SSE2__)
    usable_ = !subsequence.empty() && subsequence.size() <= longestSubsequence;
#endif
    if (!usable_) {
        return;
    }
    for (std::size_t character = 0; character < subsequence.size(); ++character) {
        std::size_t slot = 0;
        while (slot < distinctCount_ && distinct_[slot][0] != subsequence[character]) {
            ++slot;
        }
        if (slot == distinctCount_) {
            distinct_[distinctCount_++].fill(subsequence[character]);
        }
        slot_[character] = static_cast<std::uint8_t>(slot);
    }
}

bool LauncherInOrderLanes::bind(std::string_view bytes, std::size_t& first,
                                std::size_t& last) const {
    if (!binds(bytes) || bytes.empty()) {
        return false;
    }
    // Most names fit in one or two chunks: each count its own loop the compiler unrolls.
    switch ((bytes.size() + 15) / 16) {
    case 1:
        return bindChunks<1>(bytes.data(), bytes.size(), first, last);
    case 2:
        return bindChunks<2>(bytes.data(), bytes.size(), first, last);
    case 3:
        return bindChunks<3>(bytes.data(), bytes.size(), first, last);
    default:
        return bindChunks<4>(bytes.data(), bytes.size(), first, last);
    }
}

bool LauncherInOrderLanes::holdsRun(std::string_view bytes, std::string_view run) {
    if (run.size() < 2 || bytes.size() < run.size()) {
        return bytes.find(run) != std::string_view::npos;
    }
#if defined(__SSE2__)
    // The last place the run may start: the loads reach at most 16 bytes past it, within the
    // bytes that may be read after the text.
    const auto lastStart = bytes.size() - run.size();
    const auto firstByte = _mm_set1_epi8(run[0]);
    const auto secondByte = _mm_set1_epi8(run[1]);
    const auto rest = run.substr(2);
    for (std::size_t from = 0; from <= lastStart; from += 16) {
        const auto* at = bytes.data() + from;
        const auto both = _mm_and_si128(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), firstByte),
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), secondByte));
        auto starts = static_cast<std::uint32_t>(_mm_movemask_epi8(both));
        if (lastStart - from < 15) {
            starts &= (std::uint32_t{2} << (lastStart - from)) - 1;
        }
        for (; starts != 0; starts &= starts - 1) {
            const auto start = from + static_cast<std::size_t>(std::countr_zero(starts));
            if (bytes.substr(start + 2, rest.size()) == rest) {
                return true;
            }
        }
    }
    return false;
#else
    return bytes.find(run) != std::string_view::npos;
#endif
}

template <std::size_t Chunks>
bool LauncherInOrderLanes::bindChunks(const char* bytes, std::size_t length, std::size_t& first,
                                      std::size_t& last) const {
#if defined(__SSE2__)
    std::array<__m128i, Chunks> loaded;
    for (std::size_t chunk = 0; chunk < Chunks; ++chunk) {
        loaded[chunk] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + chunk * 16));
    }
    std::array<std::uint64_t, longestSubsequence> places;
    for (std::size_t slot = 0; slot < distinctCount_; ++slot) {
        const auto wanted =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(distinct_[slot].data()));
        std::uint64_t found = 0;
        for (std::size_t chunk = 0; chunk < Chunks; ++chunk) {
            const auto mask = _mm_movemask_epi8(_mm_cmpeq_epi8(loaded[chunk], wanted));
            found |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(mask)) << (chunk * 16);
        }
        places[slot] = found;
    }
    const auto within = length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
    // Bits from the place after the last bound on.
    auto allowed = within;
    int at = 0;
    const auto count = subsequence_.size();
    for (std::size_t character = 0; character < count; ++character) {
        const auto after = places[slot_[character]] & allowed;
        if (after == 0) {
            return false;
        }
        at = std::countr_zero(after);
        if (character == 0) {
            first = static_cast<std::size_t>(at);
        }
        allowed = within & (~std::uint64_t{1} << at);
    }
    last = static_cast<std::size_t>(at);
    return true;
#else
    (void)bytes;
    (void)length;
    (void)first;
    (void)last;
    return false;
#endif
}

} // namespace tarvello

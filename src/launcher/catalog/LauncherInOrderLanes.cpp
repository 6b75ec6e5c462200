#include "launcher/catalog/LauncherInOrderLanes.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvello {

LauncherInOrderLanes::LauncherInOrderLanes(std::string_view subsequence)
    : subsequence_(subsequence) {
#if defined(__SSE2__)
    usable_ = !subsequence.empty() && subsequence.size() <= longestSubsequence;
#endif
}

bool LauncherInOrderLanes::bind(std::string_view bytes, std::size_t& first,
                                std::size_t& last) const {
    if (!binds(bytes)) {
        return false;
    }
#if defined(__SSE2__)
    const auto length = bytes.size();
    std::array<std::uint64_t, longestSubsequence> places{};
    for (std::size_t chunk = 0; chunk * 16 < length; ++chunk) {
        const auto loaded =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + chunk * 16));
        for (std::size_t character = 0; character < subsequence_.size(); ++character) {
            const auto equal = _mm_cmpeq_epi8(loaded, _mm_set1_epi8(subsequence_[character]));
            places[character] |=
                static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(equal)))
                << (chunk * 16);
        }
    }
    const auto within = length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
    std::size_t from = 0;
    for (std::size_t character = 0; character < subsequence_.size(); ++character) {
        const auto after =
            from >= 64 ? 0 : places[character] & within & (~std::uint64_t{0} << from);
        if (after == 0) {
            return false;
        }
        const auto at = static_cast<std::size_t>(std::countr_zero(after));
        first = character == 0 ? at : first;
        last = at;
        from = at + 1;
    }
    return true;
#else
    (void)first;
    (void)last;
    return false;
#endif
}

} // namespace tarvello

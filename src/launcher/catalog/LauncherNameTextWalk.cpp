#include "launcher/catalog/LauncherNameTextWalk.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    if (text.ends.empty()) {
        add(std::string_view(text.text), name);
        return;
    }
    const auto at = store_.size();
    for (std::size_t character = 0, start = 0; character < text.characterCount(); ++character) {
        const auto end = text.end(character);
        store_ += codeOf(std::string_view(text.text).substr(start, end - start));
        start = end;
    }
    noteAdded(at, name);
}

void LauncherNameTextWalk::add(std::string_view text, std::uint32_t name) {
    const auto at = store_.size();
    store_ += text;
    noteAdded(at, name);
}

void LauncherNameTextWalk::noteAdded(std::size_t at, std::uint32_t name) {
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

void LauncherNameTextWalk::finish(bool withPairs, bool withBeginnings) {
    std::string_view before;
    textBits_.clear();
    textBits_.reserve(texts_.size());
    for (auto& entry : texts_) {
        const auto current = text(entry);
        const auto common =
            std::mismatch(before.begin(), before.begin() + std::min(before.size(), current.size()),
                          current.begin())
                .first -
            before.begin();
        entry.shared = static_cast<std::uint16_t>(common);
        textBits_.push_back(byteBits(current));
        before = current;
    }
    blocks_.assign((texts_.size() + blockSize - 1) / blockSize, {.bytes = 0});
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        blocks_[index / blockSize].bytes |= textBits_[index];
    }
    // A walk reads short texts 16 bytes at a time, past the end of the last.
    store_.append(LauncherInOrderLanes::readsPast, '\0');
    // Reserved for texts as long as a list's longest form; its shorter ones leave room over.
    store_.shrink_to_fit();
    noteFirstBytes();
    if (withPairs) {
        notePairs();
    }
    if (withBeginnings) {
        noteBeginnings();
    }
}

void LauncherNameTextWalk::noteBeginnings() {
    for (auto& bytes : bytesAt_) {
        bytes.assign(texts_.size(), 0);
    }
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        const auto current = text(texts_[index]);
        for (std::size_t place = 1; place < std::min(current.size(), keptBytes); ++place) {
            bytesAt_[place - 1][index] = current[place];
        }
    }
}

void LauncherNameTextWalk::noteFirstBytes() {
    std::array<bool, 256> seen{};
    for (std::uint32_t index = 0; index < texts_.size(); ++index) {
        const auto current = text(texts_[index]);
        if (current.empty()) {
            continue;
        }
        const auto byte = static_cast<unsigned char>(current.front());
        auto& range = firstByteTexts_[byte];
        if (!seen[byte]) {
            seen[byte] = true;
            range = {index, index + 1};
        } else if (range.second == index) {
            range.second = index + 1;
        } else {
            firstByteScattered_[byte] = true;
        }
    }
}

std::optional<std::pair<std::size_t, std::size_t>>
LauncherNameTextWalk::textsStartingWith(char byte) const {
    const auto key = static_cast<unsigned char>(byte);
    if (firstByteScattered_[key]) {
        return std::nullopt;
    }
    return std::pair<std::size_t, std::size_t>(firstByteTexts_[key]);
}

std::size_t LauncherNameTextWalk::textsHoldingAtMost(std::string_view run) const {
    auto fewest = texts_.size();
    for (std::size_t at = 1; at < run.size() && !pairKeys_.empty(); ++at) {
        const auto [begin, end] = textsHoldingPair(pairKey(run[at - 1], run[at]));
        fewest = std::min(fewest, end - begin);
    }
    return fewest;
}

void LauncherNameTextWalk::sortFound(std::vector<std::uint32_t>& indexes) {
    // Beyond a few runs, merging each into those before costs more than a sort.
    constexpr std::size_t mostRuns = 4;
    auto sorted = std::is_sorted_until(indexes.begin(), indexes.end());
    for (std::size_t runs = 1; sorted != indexes.end(); ++runs) {
        if (runs == mostRuns) {
            std::sort(indexes.begin(), indexes.end());
            return;
        }
        const auto next = std::is_sorted_until(sorted, indexes.end());
        std::inplace_merge(indexes.begin(), sorted, next);
        sorted = next;
    }
}

bool LauncherNameTextWalk::bindsInOrder(std::string_view bytes, std::string_view subsequence,
                                        std::size_t& first, std::size_t& last) {
    std::size_t from = 0;
    for (std::size_t index = 0; index < subsequence.size(); ++index) {
        const auto at = bytes.find(subsequence[index], from);
        if (at == std::string_view::npos) {
            return false;
        }
        first = index == 0 ? at : first;
        last = at;
        from = at + 1;
    }
    return true;
}

namespace {

// Calls `visit(key, before)` once for each distinct pair of bytes side by side in `text`, the
// text numbered `number` (from 1, growing from call to call); `before` is the number of the
// last text that held the pair, 0 for none, as `last` keeps it.
template <class Visit>
void forEachPair(std::string_view text, std::uint32_t number, std::vector<std::uint32_t>& last,
                 Visit visit) {
    for (std::size_t at = 1; at < text.size(); ++at) {
        const auto key = LauncherNameTextWalk::pairKey(text[at - 1], text[at]);
        if (last[key] != number) {
            visit(key, last[key]);
            last[key] = number;
        }
    }
}

} // namespace

// Counted first, then filled to size: each text's distance from the one before in its pairs'
// lists, two units more where it does not fit one.
void LauncherNameTextWalk::notePairs() {
    // Per key, its units while counting and then where its list fills next.
    std::vector<std::uint32_t> units(std::size_t{1} << 16, 0);
    std::vector<std::uint32_t> last(std::size_t{1} << 16, 0);
    const auto stepUnits = [](std::size_t step) { return step >> 16 == 0 ? 1U : 3U; };
    for (std::uint32_t index = 0; index < texts_.size(); ++index) {
        forEachPair(text(texts_[index]), index + 1, last,
                    [&](std::uint16_t key, std::uint32_t before) {
                        units[key] += stepUnits(index + 1 - before);
                    });
    }
    std::size_t total = 0;
    for (std::uint32_t key = 0; key < units.size(); ++key) {
        if (units[key] != 0) {
            pairKeys_.push_back(static_cast<std::uint16_t>(key));
            pairStarts_.push_back(static_cast<std::uint32_t>(total));
            total += units[key];
        }
    }
    if (total > 0xFFFFFFFFU) {
        pairKeys_.clear();
        pairStarts_.clear();
        return;
    }
    pairStarts_.push_back(static_cast<std::uint32_t>(total));
    pairTexts_.resize(total);
    auto& filled = units;
    for (std::size_t slot = 0; slot < pairKeys_.size(); ++slot) {
        filled[pairKeys_[slot]] = pairStarts_[slot];
    }
    std::fill(last.begin(), last.end(), 0);
    for (std::uint32_t index = 0; index < texts_.size(); ++index) {
        forEachPair(text(texts_[index]), index + 1, last,
                    [&](std::uint16_t key, std::uint32_t before) {
                        const std::size_t step = index + 1 - before;
                        auto& at = filled[key];
                        if (stepUnits(step) == 1) {
                            pairTexts_[at++] = static_cast<std::uint16_t>(step);
                        } else {
                            pairTexts_[at++] = 0;
                            pairTexts_[at++] = static_cast<std::uint16_t>(step >> 16);
                            pairTexts_[at++] = static_cast<std::uint16_t>(step & 0xFFFF);
                        }
                    });
    }
}

std::optional<LauncherNameTextWalk::PairPlan>
LauncherNameTextWalk::pairPlan(std::string_view subsequence, std::size_t longestSpan) const {
    const auto length = subsequence.size();
    PairPlan plan;
    for (std::size_t at = 1; at < length; ++at) {
        plan.keys.push_back(pairKey(subsequence[at - 1], subsequence[at]));
    }
    std::sort(plan.keys.begin(), plan.keys.end());
    plan.keys.erase(std::unique(plan.keys.begin(), plan.keys.end()), plan.keys.end());
    plan.repeated = length - 1 - plan.keys.size();
    const auto sideBySide = 2 * length - 1 > longestSpan ? 2 * length - 1 - longestSpan : 0;
    if (sideBySide <= plan.repeated) {
        return std::nullopt;
    }
    plan.needed = sideBySide - plan.repeated;
    for (auto key : plan.keys) {
        const auto [begin, end] = textsHoldingPair(key);
        plan.lists.emplace_back(end - begin, key);
    }
    std::sort(plan.lists.begin(), plan.lists.end());
    plan.rarestLists = plan.keys.size() - plan.needed + 1;
    for (std::size_t list = 0; list < plan.lists.size(); ++list) {
        plan.units += plan.lists[list].first;
        plan.rarest += list < plan.rarestLists ? plan.lists[list].first : 0;
    }
    return plan;
}

std::vector<std::uint32_t> LauncherNameTextWalk::textsOfRarestLists(const PairPlan& plan,
                                                                    std::size_t skipBegin,
                                                                    std::size_t skipEnd) const {
    std::vector<bool> seen(texts_.size(), false);
    std::vector<std::uint32_t> texts;
    for (std::size_t list = 0; list < plan.rarestLists; ++list) {
        forEachTextIn(textsHoldingPair(plan.lists[list].second), [&](std::size_t index) {
            if (!seen[index] && (index < skipBegin || index >= skipEnd)) {
                seen[index] = true;
                texts.push_back(static_cast<std::uint32_t>(index));
            }
        });
    }
    return texts;
}

const LauncherNameTextWalk::CompactReads&
LauncherNameTextWalk::compactReads(std::string_view subsequence, const Spans& spans,
                                   const PairPlan& plan, std::size_t skipBegin,
                                   std::size_t skipEnd) const {
    const auto length = subsequence.size();
    // Kept from one keystroke to the next: fresh pages cost a fault each, slow on some machines.
    thread_local std::vector<std::uint8_t> keptHeld;
    auto& held = keptHeld;
    held.assign(texts_.size(), 0);
    for (auto key : plan.keys) {
        forEachTextIn(textsHoldingPair(key), [&](std::size_t index) { ++held[index]; });
    }
    // The furthest place from which a text holding so many of the pairs may still bind the
    // subsequence closely enough: a span allowed leaves side by side at least 2n - 1 - span.
    // None (0) below the pairs needed.
    std::array<std::uint8_t, 256> furthest{};
    for (std::size_t count = plan.needed; count <= plan.keys.size(); ++count) {
        std::size_t place = 0;
        while (place < keptBytes && spans[place + 1] + plan.repeated + count >= 2 * length - 1) {
            ++place;
        }
        furthest[count] = static_cast<std::uint8_t>(place);
    }
    // Settled by their first bytes where the whole span allowed lies within them, else read.
    // The texts are gone through in order, so that their first bytes are read as streams.
    thread_local CompactReads keptReads;
    auto& reads = keptReads;
    reads.settled.clear();
    reads.read.clear();
    const auto check = [&](std::size_t index) {
        const auto byteAt = [&](std::size_t place) { return bytesAt_[place - 1][index]; };
        const std::size_t last = furthest[held[index]];
        std::size_t place = 1;
        while (place <= std::min(last, keptBytes - 1) && byteAt(place) != subsequence[0]) {
            ++place;
        }
        if (place > last) {
            return;
        }
        const auto span = spans[place];
        if (place == keptBytes || place + span > keptBytes) {
            reads.read.push_back(static_cast<std::uint32_t>(index));
            return;
        }
        std::size_t bound = 1;
        for (std::size_t at = place + 1; bound < length && at < place + span; ++at) {
            if (byteAt(at) == subsequence[bound] && ++bound == length) {
                reads.settled.emplace_back(index, place, at);
            }
        }
    };
    // A text is looked at only when the first of its kept places holding the subsequence's
    // first byte (or none) allows a binding with the pairs it holds: the fewest pairs each
    // place needs, 255 for none. Sixteen texts are sifted at a time.
    std::array<std::uint8_t, keptBytes + 1> fewestHeld{};
    fewestHeld.fill(255);
    for (std::size_t place = 1; place <= keptBytes; ++place) {
        for (std::size_t count = plan.needed; count <= plan.keys.size(); ++count) {
            if (furthest[count] >= place) {
                fewestHeld[place] = static_cast<std::uint8_t>(count);
                break;
            }
        }
    }
    const auto checkRange = [&](std::size_t begin, std::size_t end) {
        auto index = begin;
#if defined(__SSE2__)
        const auto firstByte = _mm_set1_epi8(subsequence[0]);
        for (; index + 16 <= end; index += 16) {
            const auto counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&held[index]));
            const auto enough = [&](std::size_t place) {
                const auto fewest = _mm_set1_epi8(static_cast<char>(fewestHeld[place]));
                return _mm_cmpeq_epi8(_mm_max_epu8(counts, fewest), counts);
            };
            auto unmatched = _mm_set1_epi8(-1);
            auto looked = _mm_setzero_si128();
            for (std::size_t place = 1; place < keptBytes; ++place) {
                const auto bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bytesAt_[place - 1][index]));
                const auto first = _mm_and_si128(_mm_cmpeq_epi8(bytes, firstByte), unmatched);
                looked = _mm_or_si128(looked, _mm_and_si128(first, enough(place)));
                unmatched = _mm_andnot_si128(first, unmatched);
            }
            looked = _mm_or_si128(looked, _mm_and_si128(unmatched, enough(keptBytes)));
            for (auto texts = static_cast<unsigned>(_mm_movemask_epi8(looked)); texts != 0;
                 texts &= texts - 1) {
                check(index + static_cast<std::size_t>(std::countr_zero(texts)));
            }
        }
#endif
        for (; index < end; ++index) {
            if (furthest[held[index]] != 0) {
                check(index);
            }
        }
    };
    checkRange(0, std::min(skipBegin, texts_.size()));
    checkRange(std::max(skipBegin, skipEnd), texts_.size());
    return reads;
}

std::size_t LauncherNameTextWalk::textsWalked(std::uint64_t wanted, std::size_t skipBegin,
                                              std::size_t skipEnd) const {
    std::size_t count = 0;
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        const auto begin = block * blockSize;
        const auto end = std::min(begin + blockSize, texts_.size());
        if ((wanted & ~blocks_[block].bytes) == 0) {
            count += end - begin;
            count -= std::min(end, skipEnd) -
                     std::min(std::max(begin, skipBegin), std::min(end, skipEnd));
        }
    }
    return count;
}

std::pair<std::size_t, std::size_t>
LauncherNameTextWalk::textsHoldingPair(std::uint16_t key) const {
    const auto found = std::lower_bound(pairKeys_.begin(), pairKeys_.end(), key);
    if (found == pairKeys_.end() || *found != key) {
        return {0, 0};
    }
    const auto slot = static_cast<std::size_t>(found - pairKeys_.begin());
    return {pairStarts_[slot], pairStarts_[slot + 1]};
}

} // namespace tarvello

#pragma once

#include "launcher/catalog/LauncherInOrderLanes.h"
#include "launcher/catalog/LauncherNameMatcher.h"
#include "launcher/catalog/LauncherReadPartner.h"
#include "launcher/catalog/StringViewHash.h"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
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
    // The same of a text whose every byte is a character.
    void add(std::string_view text, std::uint32_t name);
    // Room for `count` texts of `bytes` bytes in all, or fewer.
    void reserve(std::size_t count, std::size_t bytes);
    // `withPairs`: the texts holding each pair of bytes are noted, so that a walk for a run
    // reads only those holding its rarest pair; `withBeginnings`: each text's first bytes are
    // kept beside it, for forEachTextHoldingInOrderCompactly.
    void finish(bool withPairs = false, bool withBeginnings = false);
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
    void forEachHolding(std::string_view run, Found found) const {
        forEachTextHolding(run, [&](std::uint32_t index) { found(texts_[index].name); });
    }
    // Calls `found(name, first, last)` for every text holding the characters of `subsequence`
    // (coded, at most 255 bytes) in order, with the characters the earliest of them bind to.
    template <class Found>
    void forEachHoldingInOrder(std::string_view subsequence, Found found) const {
        forEachTextHoldingInOrder(subsequence,
                                  [&](std::uint32_t index, std::size_t first, std::size_t last) {
                                      found(texts_[index].name, first, last);
                                  });
    }
    // The same, by text index (ascending); `among`, when given, holds ascending indexes of the
    // only texts that may hold the query (those a walk found for a part of it).
    template <class Found>
    void forEachTextHolding(std::string_view run, Found found,
                            const std::vector<std::uint32_t>* among = nullptr) const;
    template <class Found>
    void forEachTextHoldingInOrder(std::string_view subsequence, Found found,
                                   const std::vector<std::uint32_t>* among = nullptr) const;
    // The same over the texts [begin, end) only.
    template <class Found>
    void forEachTextHoldingInOrderWithin(std::string_view subsequence, std::size_t begin,
                                         std::size_t end, Found found) const;
    // The texts whose first byte is `byte`, when they stand together; none when they do not.
    std::optional<std::pair<std::size_t, std::size_t>> textsStartingWith(char byte) const;
    // About how many texts at most hold `run` (coded): those holding its rarest pair, or every
    // text when it has no pair or the pairs were not noted.
    std::size_t textsHoldingAtMost(std::string_view run) const;
    // Calls `found(index, first, last)` as forEachTextHoldingInOrder does, at least for every
    // text outside [skipBegin, skipEnd), which must hold those starting with the subsequence's
    // first character, whose earliest binding spans at most `longestSpan(place)` bytes, `place`
    // being where that character first stands (`longestSpan` never grows with it, and may stop
    // counting at twice the subsequence's length). Such a binding leaves at least 2n - 1 - span
    // of its n - 1 pairs side by side, so only the texts in enough of those pairs' lists are
    // read; each text's first bytes, kept beside it, settle those whose span may be longer than
    // n only from a place near their beginning. False, with nothing called, when the texts'
    // pairs were not noted, the span allowed is too long for pairs to tell, a walk would read
    // fewer than half as many texts as those lists hold units, or not fewer than `fewerThan`
    // texts would be read one by one.
    template <class Found, class Span>
    bool forEachTextHoldingInOrderCompactly(std::string_view subsequence, Span longestSpan,
                                            std::size_t skipBegin, std::size_t skipEnd,
                                            std::size_t fewerThan, Found found) const;
    std::uint32_t nameOf(std::uint32_t index) const { return texts_[index].name; }
    // Puts in ascending order text indexes found by a few walks one after another, each of
    // which found them in ascending order: merging the walks' runs costs far less than a sort.
    static void sortFound(std::vector<std::uint32_t>& indexes);
    // The key of a pair of bytes side by side: `first << 8 | second`.
    static std::uint16_t pairKey(char first, char second) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(first) << 8 |
                                          static_cast<unsigned char>(second));
    }

private:
    struct Text {
        std::uint32_t at = 0;
        std::uint32_t name = 0;
        std::uint16_t length = 0;
        std::uint16_t shared = 0; // with the text before
    };
    std::string_view text(const Text& text) const { return {store_.data() + text.at, text.length}; }
    // A bit for each letter and digit, a few for all other bytes: a text lacking a bit of a
    // query's cannot hold the query.
    static std::uint64_t byteBits(std::string_view text);
    bool holdsBits(std::size_t index, std::uint64_t wanted) const {
        return (wanted & ~textBits_[index]) == 0;
    }
    // Of the 64 texts from `first` on (fewer before `end`), a bit for each holding every bit of
    // `wanted`: a walk reads only those, without touching the others' entries.
    std::uint64_t textsHoldingBits(std::size_t first, std::size_t end, std::uint64_t wanted) const {
        const auto count = std::min<std::size_t>(64, end - first);
        const auto* bits = textBits_.data() + first;
        std::uint64_t held = 0;
        for (std::size_t at = 0; at < count; ++at) {
            held |= static_cast<std::uint64_t>((wanted & ~bits[at]) == 0) << at;
        }
        return held;
    }
    char codeOf(std::string_view character);
    // Notes the text added to the store from `at` on, or takes it back when too long.
    void noteAdded(std::size_t at, std::uint32_t name);
    void notePairs();
    void noteFirstBytes();
    void noteBeginnings();
    // How many texts outside [skipBegin, skipEnd) stand in blocks holding every bit of `wanted`.
    std::size_t textsWalked(std::uint64_t wanted, std::size_t skipBegin, std::size_t skipEnd) const;
    // How many of each text's first bytes are kept beside it (see `bytesAt_`).
    static constexpr std::size_t keptBytes = 8;
    // The longest span a binding may have from each place (1 to `keptBytes`) of its first byte.
    using Spans = std::array<std::size_t, keptBytes + 1>;
    // What a compact in-order read knows of a subsequence's pairs.
    struct PairPlan {
        std::vector<std::uint16_t> keys; // its distinct pairs, in key order
        // (units in its list, key) per pair, rarest first: a text holding `needed` of the pairs
        // holds one of the `rarestLists` rarest.
        std::vector<std::pair<std::size_t, std::uint16_t>> lists;
        std::size_t repeated = 0; // pairs held at two gaps of the binding, counted once
        std::size_t needed = 0;
        std::size_t rarestLists = 0;
        std::size_t units = 0;  // of every list
        std::size_t rarest = 0; // of the rarest lists
    };
    // None when a binding within the span allowed from the first place may hold too few of the
    // subsequence's pairs side by side for them to tell.
    std::optional<PairPlan> pairPlan(std::string_view subsequence, std::size_t longestSpan) const;
    // The texts outside [skipBegin, skipEnd) in the plan's rarest lists, each once.
    std::vector<std::uint32_t> textsOfRarestLists(const PairPlan& plan, std::size_t skipBegin,
                                                  std::size_t skipEnd) const;
    // The texts outside [skipBegin, skipEnd) holding enough of the plan's pairs: those settled
    // by their first bytes, with where the subsequence binds, and those to be read.
    struct CompactReads {
        std::vector<std::tuple<std::uint32_t, std::size_t, std::size_t>> settled;
        std::vector<std::uint32_t> read;
    };
    // The calling thread's, until its next call.
    const CompactReads& compactReads(std::string_view subsequence, const Spans& spans,
                                     const PairPlan& plan, std::size_t skipBegin,
                                     std::size_t skipEnd) const;
    // The texts holding the pair of bytes `key`, as a range of `pairTexts_`; empty when none.
    std::pair<std::size_t, std::size_t> textsHoldingPair(std::uint16_t key) const;
    // Each text of a range of `pairTexts_` (as `textsHoldingPair` gives), by its index.
    template <class Visit>
    void forEachTextIn(std::pair<std::size_t, std::size_t> texts, Visit visit) const;
    // Whether `bytes` holds `subsequence` in order, each character bound to its earliest byte
    // after the one before; then `first` and `last` are the first's and the last's.
    static bool bindsInOrder(std::string_view bytes, std::string_view subsequence,
                             std::size_t& first, std::size_t& last);
    // Calls `read(begin, end, keep)` for parts of [0, count) on the calling thread and the
    // read partner at once, then `found` with what each part kept (a `Find` of `keep`'s
    // arguments), in the parts' order.
    template <class Find, class Found, class Read>
    static void readInParts(std::size_t count, Found& found, Read read);
    using InOrderFind = std::tuple<std::uint32_t, std::size_t, std::size_t>;
    // Below this many texts to read, the partner's wake costs more than sharing the read saves;
    // texts read one by one cost more each than a walk's.
    static constexpr std::size_t textsWalkedBeside = 8192;
    static constexpr std::size_t textsReadBeside = 4096;
    // forEachTextHolding over all texts, by the run's automaton `next`, on the calling thread.
    template <class Found>
    void walkHolding(std::string_view run, const std::vector<std::uint8_t>& next,
                     std::uint64_t wanted, std::size_t begin, std::size_t end, Found&& found) const;
    // forEachTextAmongHoldingInOrder on the calling thread alone.
    template <class Found>
    void bindAmong(std::string_view subsequence, std::span<const std::uint32_t> indices,
                   Found&& found) const;
    // forEachTextHoldingInOrderWithin on the calling thread alone.
    template <class Found>
    void bindWithin(std::string_view subsequence, std::size_t begin, std::size_t end,
                    Found&& found) const;
    // forEachTextHoldingInOrder over the texts of `indices` alone.
    template <class Found>
    void forEachTextAmongHoldingInOrder(std::string_view subsequence,
                                        const std::vector<std::uint32_t>& indices,
                                        Found& found) const;
    // forEachHolding over the texts holding the run's rarest pair; false when they are not
    // fewer than `fewerThan` (or the run is one byte), and nothing was called.
    template <class Found>
    bool forEachHoldingRarestPair(std::string_view run, std::uint64_t wanted, Found& found,
                                  std::size_t fewerThan) const;

    // Texts a block at a time: what any of them holds, so that the cost of a walk is told by
    // the blocks holding every bit of a query.
    static constexpr std::size_t blockSize = 16;
    struct Block {
        std::uint64_t bytes = 0;
    };

    std::string store_;
    std::vector<Text> texts_;
    // `byteBits` of each text, apart from the entries: a walk tests them 64 at a time.
    std::vector<std::uint64_t> textBits_;
    std::vector<Block> blocks_;
    // Per pair of bytes side by side (`first << 8 | second`) that some text holds, in order:
    // the texts holding it, each as its distance from the one before (a 0 and two halves
    // when that is 2^16 or more), from `pairStarts_`, which has one more.
    std::vector<std::uint16_t> pairKeys_;
    std::vector<std::uint32_t> pairStarts_;
    std::vector<std::uint16_t> pairTexts_;
    std::unordered_map<std::string, char, StringViewHash, std::equal_to<>> codes_;
    // Per first byte, the texts starting with it ([begin, end)), and whether they stand together.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 256> firstByteTexts_{};
    std::array<bool, 256> firstByteScattered_{};
    // Each text's bytes at places 1 to `keptBytes` - 1 (zero past its end), a list per place,
    // so that a look at one place of many texts reads few lines.
    std::array<std::vector<char>, keptBytes - 1> bytesAt_;
    std::size_t longestText_ = 0;
    bool usable_ = true;
};

template <class Found>
bool LauncherNameTextWalk::forEachHoldingRarestPair(std::string_view run, std::uint64_t wanted,
                                                    Found& found, std::size_t fewerThan) const {
    if (run.size() < 2 || pairKeys_.empty()) {
        return false;
    }
    const auto units = [](std::pair<std::size_t, std::size_t> range) {
        return range.second - range.first;
    };
    // The rarest pair's texts, and the next rarest's (`none` until a pair is met).
    const std::pair<std::size_t, std::size_t> none{0, pairTexts_.size() + 1};
    auto rarest = none;
    auto next = none;
    for (std::size_t at = 1; at < run.size(); ++at) {
        const auto range = textsHoldingPair(pairKey(run[at - 1], run[at]));
        if (units(range) < units(rarest)) {
            next = rarest;
            rarest = range;
        } else if (units(range) < units(next) && range != rarest) {
            next = range;
        }
    }
    if (units(rarest) >= fewerThan) {
        return false;
    }
    // A pair is the whole of a run of two; a longer one is looked for in the text.
    const auto holds = [&](std::size_t index) {
        return run.size() == 2 || (holdsBits(index, wanted) &&
                                   LauncherInOrderLanes::holdsRun(text(texts_[index]), run));
    };
    // Scratch kept from one keystroke to the next, as below: fresh pages cost a fault each,
    // slow on some machines. Named through a reference, which a part on the partner shares.
    thread_local std::vector<std::uint32_t> keptTexts;
    auto& first = keptTexts;
    first.clear();
    first.reserve(units(rarest));
    forEachTextIn(rarest,
                  [&](std::size_t index) { first.push_back(static_cast<std::uint32_t>(index)); });
    // A text holding the run holds both pairs: counting through a list costs a small part of
    // reading a text, so only the texts of both lists are read when the second is not far longer.
    constexpr std::size_t unitsPerText = 8;
    if (next != none && units(next) <= units(rarest) * unitsPerText) {
        auto at = first.begin();
        auto kept = first.begin();
        forEachTextIn(next, [&](std::size_t index) {
            while (at != first.end() && *at < index) {
                ++at;
            }
            if (at != first.end() && *at == index) {
                *kept++ = *at++;
            }
        });
        first.erase(kept, first.end());
    }
    const auto read = [&](std::size_t begin, std::size_t end, auto&& keep) {
        for (auto at = begin; at < end; ++at) {
            if (holds(first[at])) {
                keep(first[at]);
            }
        }
    };
    if (first.size() < textsReadBeside || run.size() == 2) {
        read(0, first.size(), found);
    } else {
        readInParts<std::tuple<std::uint32_t>>(first.size(), found, read);
    }
    return true;
}

// One automaton state per byte read: the longest prefix of the run ending there.
template <class Found>
void LauncherNameTextWalk::forEachTextHolding(std::string_view run, Found found,
                                              const std::vector<std::uint32_t>* among) const {
    const auto length = run.size();
    const auto wanted = byteBits(run);
    if (among) {
        // The texts holding the run's rarest pair may be fewer than those an earlier walk found.
        if (forEachHoldingRarestPair(run, wanted, found, among->size())) {
            return;
        }
        for (auto index : *among) {
            const auto& entry = texts_[index];
            if (holdsBits(index, wanted) && LauncherInOrderLanes::holdsRun(text(entry), run)) {
                found(index);
            }
        }
        return;
    }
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
    // Read one by one, texts lose what a walk shares among them.
    if (forEachHoldingRarestPair(run, wanted, found, texts_.size() / 2 + 1)) {
        return;
    }
    if (texts_.size() < textsWalkedBeside) {
        walkHolding(run, next, wanted, 0, texts_.size(), found);
        return;
    }
    readInParts<std::tuple<std::uint32_t>>(texts_.size(), found,
                                           [&](std::size_t begin, std::size_t end, auto&& keep) {
                                               walkHolding(run, next, wanted, begin, end, keep);
                                           });
}

template <class Found>
void LauncherNameTextWalk::walkHolding(std::string_view run, const std::vector<std::uint8_t>& next,
                                       std::uint64_t wanted, std::size_t begin, std::size_t end,
                                       Found&& found) const {
    const auto length = run.size();
    std::vector<std::uint8_t> states(longestText_ + 1, 0);
    std::size_t valid = 0;             // bytes of the current text whose states are known
    std::size_t settled = longest + 1; // a prefix this long of the current text holds the run
    // Only the texts holding every bit of the run's are read; what the walk knows of a text
    // holds for the next only when none was passed over between them.
    std::size_t previous = begin + 1; // the text after the last read; none read yet
    for (std::size_t first = begin; first < end; first += 64) {
        for (auto held = textsHoldingBits(first, end, wanted); held != 0; held &= held - 1) {
            const auto index = first + static_cast<std::size_t>(std::countr_zero(held));
            const auto& entry = texts_[index];
            const auto shared = index == previous ? std::size_t{entry.shared} : 0;
            previous = index + 1;
            valid = std::min(valid, shared);
            if (settled <= shared) {
                found(static_cast<std::uint32_t>(index));
                continue;
            }
            settled = longest + 1;
            const auto bytes = text(entry);
            auto state = states[valid];
            while (valid < bytes.size()) {
                state = next[state * 256U + static_cast<unsigned char>(bytes[valid])];
                states[++valid] = state;
                if (state == length) {
                    settled = valid;
                    found(static_cast<std::uint32_t>(index));
                    break;
                }
            }
        }
    }
}

template <class Found>
void LauncherNameTextWalk::forEachTextHoldingInOrder(
    std::string_view subsequence, Found found, const std::vector<std::uint32_t>* among) const {
    if (among) {
        forEachTextAmongHoldingInOrder(subsequence, *among, found);
        return;
    }
    forEachTextHoldingInOrderWithin(subsequence, 0, texts_.size(), found);
}

template <class Found>
void LauncherNameTextWalk::forEachTextAmongHoldingInOrder(std::string_view subsequence,
                                                          const std::vector<std::uint32_t>& indices,
                                                          Found& found) const {
    const std::span<const std::uint32_t> all(indices);
    if (all.size() < textsReadBeside) {
        bindAmong(subsequence, all, found);
        return;
    }
    readInParts<InOrderFind>(all.size(), found,
                             [&](std::size_t begin, std::size_t end, auto&& keep) {
                                 bindAmong(subsequence, all.subspan(begin, end - begin), keep);
                             });
}

template <class Found>
void LauncherNameTextWalk::bindAmong(std::string_view subsequence,
                                     std::span<const std::uint32_t> indices, Found&& found) const {
    const auto wanted = byteBits(subsequence);
    const LauncherInOrderLanes lanes(subsequence);
    for (auto index : indices) {
        if (!holdsBits(index, wanted)) {
            continue;
        }
        const auto bytes = text(texts_[index]);
        std::size_t first = 0;
        std::size_t last = 0;
        if (lanes.bind(bytes, first, last) ||
            (!lanes.binds(bytes) && bindsInOrder(bytes, subsequence, first, last))) {
            found(index, first, last);
        }
    }
}

template <class Found, class Span>
bool LauncherNameTextWalk::forEachTextHoldingInOrderCompactly(
    std::string_view subsequence, Span longestSpan, std::size_t skipBegin, std::size_t skipEnd,
    std::size_t fewerThan, Found found) const {
    const auto length = subsequence.size();
    // A zero byte would be taken for the end of a short text's beginning.
    if (pairStarts_.empty() || bytesAt_[0].size() != texts_.size() || length < 2 ||
        subsequence.find('\0') != std::string_view::npos) {
        return false;
    }
    Spans spans{};
    for (std::size_t place = 1; place <= keptBytes; ++place) {
        spans[place] = longestSpan(place);
    }
    if (spans[1] < length) {
        return true;
    }
    const auto plan = pairPlan(subsequence, spans[1]);
    if (!plan) {
        return false;
    }
    // A unit counted costs about a quarter of a text read one by one: when the rarest lists
    // are far shorter than all, their texts are read instead.
    constexpr std::size_t unitsPerText = 4;
    if (plan->rarest * unitsPerText < plan->units) {
        if (plan->rarest >= fewerThan) {
            return false;
        }
        forEachTextAmongHoldingInOrder(subsequence, textsOfRarestLists(*plan, skipBegin, skipEnd),
                                       found);
        return true;
    }
    // Each unit of the pairs' lists is counted, and most of the texts it names are looked at
    // by their first bytes: about half what a text read by a walk costs, which passes over the
    // blocks lacking a byte of the subsequence.
    constexpr std::size_t unitsPerWalkedText = 2;
    if (plan->units >=
        unitsPerWalkedText * textsWalked(byteBits(subsequence), skipBegin, skipEnd)) {
        return false;
    }
    const auto& reads = compactReads(subsequence, spans, *plan, skipBegin, skipEnd);
    if (reads.read.size() >= fewerThan) {
        return false;
    }
    for (const auto& [index, first, last] : reads.settled) {
        found(index, first, last);
    }
    forEachTextAmongHoldingInOrder(subsequence, reads.read, found);
    return true;
}

template <class Visit>
void LauncherNameTextWalk::forEachTextIn(std::pair<std::size_t, std::size_t> texts,
                                         Visit visit) const {
    const auto [begin, end] = texts;
    std::size_t index = 0;
    bool first = true;
    for (auto at = begin; at < end; ++at) {
        std::size_t step = pairTexts_[at];
        if (step == 0) {
            step = std::size_t{pairTexts_[at + 1]} << 16 | pairTexts_[at + 2];
            at += 2;
        }
        index = first ? step - 1 : index + step;
        first = false;
        visit(index);
    }
}

// A long range is read in parts beside the read partner, the finds handed on in the parts' order.
template <class Found>
void LauncherNameTextWalk::forEachTextHoldingInOrderWithin(std::string_view subsequence,
                                                           std::size_t begin, std::size_t end,
                                                           Found found) const {
    if (end <= begin || end - begin < textsWalkedBeside) {
        bindWithin(subsequence, begin, end, found);
        return;
    }
    readInParts<InOrderFind>(end - begin, found,
                             [&](std::size_t from, std::size_t to, auto&& keep) {
                                 bindWithin(subsequence, begin + from, begin + to, keep);
                             });
}

template <class Find, class Found, class Read>
void LauncherNameTextWalk::readInParts(std::size_t count, Found& found, Read read) {
    // Enough parts that the one who ends first waits little for the other.
    constexpr std::size_t parts = 8;
    thread_local std::array<std::vector<Find>, parts> keptFinds;
    auto& finds = keptFinds;
    for (auto& part : finds) {
        part.clear();
    }
    LauncherReadPartner::shared().readInParts(parts, [&](std::size_t part) {
        read(count * part / parts, count * (part + 1) / parts,
             [&](auto... values) { finds[part].emplace_back(values...); });
    });
    for (const auto& part : finds) {
        for (const auto& find : part) {
            std::apply(found, find);
        }
    }
}

// Each character of the subsequence binds to its earliest byte after the one before. Only the
// texts holding every byte's bit are read; a short one is read 16 bytes at a time.
template <class Found>
void LauncherNameTextWalk::bindWithin(std::string_view subsequence, std::size_t begin,
                                      std::size_t end, Found&& found) const {
    const auto wanted = byteBits(subsequence);
    const LauncherInOrderLanes lanes(subsequence);
    for (auto first = begin; first < end; first += 64) {
        for (auto held = textsHoldingBits(first, end, wanted); held != 0; held &= held - 1) {
            const auto index = first + static_cast<std::size_t>(std::countr_zero(held));
            const auto bytes = text(texts_[index]);
            std::size_t from = 0;
            std::size_t to = 0;
            if (lanes.bind(bytes, from, to) ||
                (!lanes.binds(bytes) && bindsInOrder(bytes, subsequence, from, to))) {
                found(static_cast<std::uint32_t>(index), from, to);
            }
        }
    }
}

} // namespace tarvello

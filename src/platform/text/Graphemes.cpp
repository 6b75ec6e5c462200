#include "platform/text/Graphemes.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace tarvello::platform {

namespace {

std::unique_ptr<icu::BreakIterator> makeCharacterIterator() {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<icu::BreakIterator>(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
}

// Break iterators are costly to open and hold per-text state, so each thread keeps one; a
// nested walk (a visitor that walks another text) gets its own.
class IteratorLease {
public:
    IteratorLease() {
        if (!cached_) {
            cached_ = makeCharacterIterator();
        }
        if (leased_) {
            nested_ = makeCharacterIterator();
        } else {
            leased_ = true;
        }
    }
    ~IteratorLease() {
        if (nested_) {
            return;
        }
        cached_->setText(icu::UnicodeString()); // no pointer to the caller's text stays behind
        leased_ = false;
    }
    IteratorLease(const IteratorLease&) = delete;
    IteratorLease& operator=(const IteratorLease&) = delete;

    icu::BreakIterator& iterator() { return nested_ ? *nested_ : *cached_; }

private:
    static thread_local std::unique_ptr<icu::BreakIterator> cached_;
    static thread_local bool leased_;
    std::unique_ptr<icu::BreakIterator> nested_;
};

thread_local std::unique_ptr<icu::BreakIterator> IteratorLease::cached_;
thread_local bool IteratorLease::leased_ = false;

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// Ends of the code points of valid UTF-8 text in which no two code points join: every one of
// them has the grapheme break property Other, so each is a cluster of its own. None otherwise.
std::optional<std::vector<std::size_t>> ownClusterEnds(std::string_view text) {
    std::vector<std::size_t> ends;
    ends.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 character = 0;
        U8_NEXT(bytes, offset, length, character);
        // Printable ASCII is Other throughout, and the commonest by far.
        if (character >= 0x20 && character < 0x7F) {
            ends.push_back(static_cast<std::size_t>(offset));
            continue;
        }
        if (character < 0 ||
            u_getIntPropertyValue(character, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_OTHER) {
            return std::nullopt;
        }
        ends.push_back(static_cast<std::size_t>(offset));
    }
    return ends;
}

} // namespace

void forEachGrapheme(std::string_view text,
                     const std::function<bool(std::string_view cluster)>& visit) {
    if (text.empty()) {
        return;
    }
    // Most names need no break iterator, which costs far more than looking up each character.
    if (auto ends = ownClusterEnds(text)) {
        std::size_t start = 0;
        for (auto end : *ends) {
            if (!visit(text.substr(start, end - start))) {
                return;
            }
            start = end;
        }
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Native indices of a UTF-8 UText are byte offsets, so clusters map straight onto `text`.
    std::unique_ptr<UText, UTextCloser> utf8(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status)) {
        visit(text);
        return;
    }
    IteratorLease lease;
    auto& iterator = lease.iterator();
    iterator.setText(utf8.get(), status);
    int32_t start = iterator.first();
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator.next()) {
        if (!visit(text.substr(static_cast<std::size_t>(start),
                               static_cast<std::size_t>(end - start)))) {
            break;
        }
    }
}

// As forEachGrapheme, without a vector of ends in between for text of characters that never join.
std::vector<std::uint32_t> graphemeEnds(std::string_view text) {
    std::vector<std::uint32_t> ends;
    ends.reserve(static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    })));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 character = 0;
        U8_NEXT(bytes, offset, length, character);
        if ((character >= 0x20 && character < 0x7F) ||
            (character >= 0x80 &&
             u_getIntPropertyValue(character, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER)) {
            ends.push_back(static_cast<std::uint32_t>(offset));
            continue;
        }
        ends.clear();
        forEachGrapheme(text, [&](std::string_view cluster) {
            ends.push_back(
                static_cast<std::uint32_t>(cluster.data() + cluster.size() - text.data()));
            return true;
        });
        ends.shrink_to_fit();
        break;
    }
    return ends;
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    std::vector<std::string_view> clusters;
    forEachGrapheme(text, [&](std::string_view cluster) {
        clusters.push_back(cluster);
        return true;
    });
    return clusters;
}

std::size_t graphemeCount(std::string_view text) {
    std::size_t count = 0;
    forEachGrapheme(text, [&](std::string_view) {
        ++count;
        return true;
    });
    return count;
}

std::string_view prefixGraphemes(std::string_view text, std::size_t count) {
    std::size_t length = 0;
    std::size_t taken = 0;
    if (count == 0) {
        return text.substr(0, 0);
    }
    forEachGrapheme(text, [&](std::string_view cluster) {
        length += cluster.size();
        return ++taken < count;
    });
    return text.substr(0, length);
}

std::string_view prefixGraphemesWithinBytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t length = 0;
    forEachGrapheme(text, [&](std::string_view cluster) {
        if (length + cluster.size() > bytes) {
            return false;
        }
        length += cluster.size();
        return true;
    });
    return text.substr(0, length);
}

} // namespace tarvello::platform

#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvello {

// The quick note of the Stash: plain text in the standard user defaults, at most
// `characterLimit` user-perceived characters, absent when empty. Main thread.
class StashNotesStore final {
public:
    static constexpr const char* key = "co.morvane.Tarvello.stash.quickNote";
    static constexpr std::size_t characterLimit = 32768;

    // Reads the stored note once; a value that is not text reads as empty, an over-long one is
    // cut for use but not written back.
    StashNotesStore();

    static StashNotesStore& shared();
    static platform::ServiceSlot<StashNotesStore>& serviceSlot();

    const std::string& cachedText() const { return cachedText_; }
    // Cuts to the limit and stores the note when it changed; an empty note removes the key.
    void setText(std::string_view text);

private:
    std::string cachedText_;
};

// The first `StashNotesStore::characterLimit` characters of `text`.
std::string_view noteTextWithinLimit(std::string_view text);

// What an edit of the note may insert: `replacement` cut to the room left when
// `replacedCharacters` of the note's `noteCharacters` are replaced (empty when it is full).
std::string_view allowedNoteReplacement(std::size_t noteCharacters, std::size_t replacedCharacters,
                                        std::string_view replacement);

} // namespace tarvello

#include "stash/StashNotesStore.h"

#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Graphemes.h"

#include <algorithm>
#include <memory>

namespace tarvello {

StashNotesStore::StashNotesStore() {
    auto stored = platform::UserDefaults::standard().string(key).value_or("");
    cachedText_ = std::string(noteTextWithinLimit(stored));
}

StashNotesStore& StashNotesStore::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<StashNotesStore>& StashNotesStore::serviceSlot() {
    static platform::ServiceSlot<StashNotesStore> instance(
        [] { return std::make_shared<StashNotesStore>(); });
    return instance;
}

void StashNotesStore::setText(std::string_view text) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto cut = noteTextWithinLimit(text);
    if (cut == cachedText_) {
        return;
    }
    cachedText_ = std::string(cut);
    auto& defaults = platform::UserDefaults::standard();
    if (cachedText_.empty()) {
        defaults.removeObject(key);
    } else {
        defaults.set(key, cachedText_);
    }
}

std::string_view noteTextWithinLimit(std::string_view text) {
    // A byte is never less than a character: short texts need no counting.
    if (text.size() <= StashNotesStore::characterLimit) {
        return text;
    }
    return platform::prefixGraphemes(text, StashNotesStore::characterLimit);
}

std::string_view allowedNoteReplacement(std::size_t noteCharacters, std::size_t replacedCharacters,
                                        std::string_view replacement) {
    auto remaining = noteCharacters - std::min(replacedCharacters, noteCharacters);
    if (remaining >= StashNotesStore::characterLimit) {
        return {};
    }
    return platform::prefixGraphemes(replacement, StashNotesStore::characterLimit - remaining);
}

} // namespace tarvello

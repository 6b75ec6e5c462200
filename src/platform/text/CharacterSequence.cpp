#include "platform/text/CharacterSequence.h"

#include "platform/text/Graphemes.h"
#include "platform/text/Normalization.h"

#include <algorithm>

namespace tarvello::platform {

CharacterSequence::CharacterSequence(std::string_view text) {
    // Normalising first lets clusters of differently written forms split alike.
    std::string composed = normalizedNFC(text);
    forEachGrapheme(composed, [this](std::string_view cluster) {
        characters_.emplace_back(cluster);
        return true;
    });
}

bool CharacterSequence::hasPrefix(const CharacterSequence& prefix) const {
    return prefix.size() <= size() &&
           std::equal(prefix.characters_.begin(), prefix.characters_.end(), characters_.begin());
}

bool CharacterSequence::contains(const CharacterSequence& run) const {
    return std::search(characters_.begin(), characters_.end(), run.characters_.begin(),
                       run.characters_.end()) != characters_.end() ||
           run.empty();
}

std::size_t CharacterSequence::find(const std::string& character, std::size_t from) const {
    if (from >= size()) {
        return size();
    }
    auto found = std::find(characters_.begin() + static_cast<std::ptrdiff_t>(from),
                           characters_.end(), character);
    return static_cast<std::size_t>(found - characters_.begin());
}

std::string CharacterSequence::text() const {
    std::string joined;
    for (const auto& character : characters_) {
        joined += character;
    }
    return joined;
}

bool hasCharacterPrefix(std::string_view text, std::string_view prefix) {
    return CharacterSequence(text).hasPrefix(CharacterSequence(prefix));
}

bool containsCharacters(std::string_view text, std::string_view run) {
    return CharacterSequence(text).contains(CharacterSequence(run));
}

} // namespace tarvello::platform

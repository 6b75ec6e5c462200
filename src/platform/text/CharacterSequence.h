#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Text as a list of user-perceived characters (extended grapheme clusters), each in NFC, so that
// positions count characters and comparisons hold under canonical equivalence.
class CharacterSequence {
public:
    CharacterSequence() = default;
    explicit CharacterSequence(std::string_view text);

    std::size_t size() const { return characters_.size(); }
    bool empty() const { return characters_.empty(); }
    const std::string& operator[](std::size_t index) const { return characters_[index]; }
    const std::vector<std::string>& characters() const { return characters_; }
    auto begin() const { return characters_.begin(); }
    auto end() const { return characters_.end(); }

    // Whole characters only: "e" is no prefix of "é", whatever its form. An empty other holds.
    bool hasPrefix(const CharacterSequence& prefix) const;
    bool contains(const CharacterSequence& run) const;
    // The index of the first occurrence of `character` at or after `from`, else size().
    std::size_t find(const std::string& character, std::size_t from = 0) const;

    std::string text() const; // the characters joined, in NFC

    bool operator==(const CharacterSequence&) const = default;

private:
    std::vector<std::string> characters_;
};

// Conveniences over CharacterSequence for one-off tests.
bool hasCharacterPrefix(std::string_view text, std::string_view prefix);
bool containsCharacters(std::string_view text, std::string_view run);

} // namespace tarvello::platform

#include "workspace/TarvelloItems.h"

#include <string_view>

namespace tarvello {

std::string TarvelloSpaceItem::identityKey() const {
    auto space = std::to_string(spaceID);
    return windowID ? space + ":window:" + std::to_string(*windowID) : space + ":placeholder";
}

const std::vector<std::string>& badgeLetterLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> made;
        for (char letter : std::string_view("abcdefghijklmnopqrstuvwxyz")) {
            made.emplace_back(1, letter);
        }
        return made;
    }();
    return labels;
}

const std::vector<std::string>& badgeDigitLabels() {
    static const std::vector<std::string> labels = {"1", "2", "3", "4", "5",
                                                    "6", "7", "8", "9", "0"};
    return labels;
}

std::optional<std::string> ShortcutBadgeLabelCursors::takeLetter() {
    const auto& letters = badgeLetterLabels();
    if (nextLetter >= letters.size()) {
        return std::nullopt;
    }
    return letters[nextLetter++];
}

std::optional<std::string> ShortcutBadgeLabelCursors::takeDigit() {
    const auto& digits = badgeDigitLabels();
    if (nextDigit >= digits.size()) {
        return std::nullopt;
    }
    return digits[nextDigit++];
}

std::vector<char> ShortcutBadgeLabelCursors::remainingLetters() const {
    std::vector<char> letters;
    const auto& labels = badgeLetterLabels();
    for (auto index = nextLetter; index < labels.size(); ++index) {
        letters.push_back(labels[index].front());
    }
    return letters;
}

} // namespace tarvello

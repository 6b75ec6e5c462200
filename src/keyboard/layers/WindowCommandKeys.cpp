#include "keyboard/layers/WindowCommandKeys.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/Folding.h"
#include "platform/text/UTF8.h"

#include <array>
#include <map>

namespace tarvello {

namespace {

namespace KeyCode = platform::KeyCode;
using C = WindowCommand;

constexpr std::array<WindowPlacement, 37> placements = {
    30, 30, 30, 30, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
    15, 30, 30, 30, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

constexpr std::array<WindowCommand, 7> digitCommands = {C::leftHalf,   C::rightHalf, C::topHalf,
                                                        C::bottomHalf, C::leftThird, C::centerThird,
                                                        C::rightThird};
constexpr std::array<WindowCommand, 7> shiftedDigitCommands = {
    C::topLeftQuarter, C::topRightQuarter, C::bottomLeftQuarter, C::bottomRightQuarter,
    C::leftTwoThirds,  C::centerTwoThirds, C::rightTwoThirds};

// The digit row by key position, so a layout that types other characters there still tiles.
const std::map<std::uint16_t, int>& digitRowKeys() {
    static const std::map<std::uint16_t, int> keys = {
        {KeyCode::digit1, 1}, {KeyCode::digit2, 2}, {KeyCode::digit3, 3}, {KeyCode::digit4, 4},
        {KeyCode::digit5, 5}, {KeyCode::digit6, 6}, {KeyCode::digit7, 7}};
    return keys;
}

std::optional<WindowCommand> commandOfKeyCode(std::uint16_t keyCode) {
    switch (keyCode) {
    case KeyCode::deleteKey:
        return C::restorePreviousFrame;
    case KeyCode::leftArrow:
        return C::moveLeft;
    case KeyCode::rightArrow:
        return C::moveRight;
    case KeyCode::downArrow:
        return C::moveDown;
    case KeyCode::upArrow:
        return C::moveUp;
    default:
        return std::nullopt;
    }
}

std::optional<int> digitOf(const std::optional<std::string>& character, std::uint16_t keyCode,
                           bool shift) {
    if (auto found = digitRowKeys().find(keyCode); found != digitRowKeys().end()) {
        return found->second;
    }
    if (shift || !character) {
        return std::nullopt;
    }
    auto scalars = platform::decodeUTF8(*character);
    if (scalars.size() != 1) {
        return std::nullopt;
    }
    auto value = platform::numericValue(scalars.front());
    if (!value || *value != static_cast<int>(*value)) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

WindowCommand commandOfCharacter(const std::string& key, bool shift) {
    if (shift) {
        static const std::map<std::string, WindowCommand> shifted = {{"f", C::zoom},
                                                                     {"=", C::grow},
                                                                     {"+", C::grow},
                                                                     {"q", C::retractLeftEdge},
                                                                     {"w", C::retractRightEdge},
                                                                     {"e", C::retractTopEdge},
                                                                     {"r", C::retractBottomEdge}};
        auto found = shifted.find(key);
        return found == shifted.end() ? C::none : found->second;
    }
    static const std::map<std::string, WindowCommand> plain = {
        {"h", C::moveLeft},       {"j", C::moveDown},
        {"k", C::moveUp},         {"l", C::moveRight},
        {"q", C::extendLeftEdge}, {"w", C::extendRightEdge},
        {"e", C::extendTopEdge},  {"r", C::extendBottomEdge},
        {"0", C::maximize},       {"c", C::center},
        {"]", C::nextDisplay},    {"[", C::previousDisplay},
        {"=", C::grow},           {"+", C::grow},
        {"-", C::shrink},         {"m", C::minimize},
        {"x", C::close},          {"p", C::captureScreenshot}};
    auto found = plain.find(key);
    return found == plain.end() ? C::none : found->second;
}

} // namespace

WindowCommand windowCommandForKey(const std::optional<std::string>& character,
                                  std::uint16_t keyCode, bool shift) {
    if (auto command = commandOfKeyCode(keyCode)) {
        return *command;
    }
    if (auto digit = digitOf(character, keyCode, shift); digit && *digit >= 1 && *digit <= 7) {
        const auto& table = shift ? shiftedDigitCommands : digitCommands;
        return table[static_cast<std::size_t>(*digit - 1)];
    }
    if (!character) {
        return C::none;
    }
    return commandOfCharacter(platform::lowercased(*character), shift);
}

WindowPlacement windowPlacementIndexForCommand(std::uint8_t command) {
    return command < placements.size() ? placements[command] : noWindowPlacement;
}

} // namespace tarvello

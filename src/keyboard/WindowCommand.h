#pragma once

#include <cstdint>

namespace tarvello {

// What a key does to the focused window in the window-command layer. The numbers are the
// commands' own; `none` is what every other key gives.
enum class WindowCommand : std::uint8_t {
    minimize = 0,
    zoom = 1,
    close = 2,
    captureScreenshot = 3,
    maximize = 4,
    center = 5,
    leftHalf = 6,
    rightHalf = 7,
    topHalf = 8,
    bottomHalf = 9,
    topLeftQuarter = 10,
    topRightQuarter = 11,
    bottomLeftQuarter = 12,
    bottomRightQuarter = 13,
    leftThird = 14,
    centerThird = 15,
    rightThird = 16,
    leftTwoThirds = 17,
    centerTwoThirds = 18,
    rightTwoThirds = 19,
    restorePreviousFrame = 20,
    nextDisplay = 21,
    previousDisplay = 22,
    moveLeft = 23,
    moveRight = 24,
    moveUp = 25,
    moveDown = 26,
    grow = 27,
    shrink = 28,
    extendLeftEdge = 29,
    extendRightEdge = 30,
    extendTopEdge = 31,
    extendBottomEdge = 32,
    retractLeftEdge = 33,
    retractRightEdge = 34,
    retractTopEdge = 35,
    retractBottomEdge = 36,
    none = 37,
};

// Where a command puts the window: 0 to 15 name the tiles (`maximize`, `center`, then the
// halves, quarters and thirds in command order), 16 to 29 the nudges, resizes and edge moves.
using WindowPlacement = std::uint8_t;
inline constexpr WindowPlacement noWindowPlacement = 30;

// Minimise, zoom, close and screenshot: they end scroll mode and never repeat.
inline bool isClosingWindowCommand(WindowCommand command) {
    return static_cast<std::uint8_t>(command) <= 3;
}

} // namespace tarvello

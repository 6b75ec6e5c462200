#pragma once

#include "platform/desktop/ApplicationIcon.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The kind of bar a display carries: the full-screen one stays off an ordinary Space's front.
enum class TarvelloDisplayMode { regular, fullscreen };

// More window items than the widest display's bar shows buttons for (about 160 on an 8K
// display): a list of thousands of windows keeps only those that can show, the first in display
// order and the focused ones.
inline constexpr std::size_t maximumListedWindowItems = 256;

// How the window list changed with a Space switch, by the Spaces' places in the display's list.
enum class WindowsViewSpaceSwitchTransition {
    towardEarlierSpace = 0,
    towardLaterSpace = 1,
    none = 2,
    unknownDirection = 3,
};

// One Space button of a bar: the Space, and the window that stands for it. Icons compare by
// object.
struct TarvelloSpaceItem {
    std::uint64_t spaceID = 0;
    platform::ApplicationIconRef icon{};
    std::optional<std::uint32_t> windowID{};
    std::optional<std::string> title{};
    bool isCurrent = false;

    bool operator==(const TarvelloSpaceItem&) const = default;
    // "<space>:placeholder", or "<space>:window:<window>".
    std::string identityKey() const;
};

// One window button of a bar's window list.
struct WindowsViewItem {
    std::uint32_t windowID = 0;
    std::string title;
    platform::ApplicationIconRef icon{};
    bool isFocused = false;
    bool isUnresponsive = false;
    std::optional<std::string> notificationBadgeText{};

    bool operator==(const WindowsViewItem&) const = default;
};

// What moving a bar's keyboard selection came to.
enum class ItemSelectionStep { moved, atEdge, nothingSelectable };

// The keyboard-selected bar item: a Space button (by the window it stands for) or a window
// button.
struct TarvelloSelectableItemID {
    enum class Kind { space, window };
    Kind kind = Kind::window;
    std::uint32_t windowID = 0;

    static TarvelloSelectableItemID space(std::uint32_t windowID) {
        return {Kind::space, windowID};
    }
    static TarvelloSelectableItemID window(std::uint32_t windowID) {
        return {Kind::window, windowID};
    }
    bool operator==(const TarvelloSelectableItemID&) const = default;
};

// The trailing items of a bar that take digit badges, in badge order.
enum class BarFeatureItem { stash, performance, clock };

// The letters "a" to "z" and the digits "1" to "9" then "0" of badge mode.
const std::vector<std::string>& badgeLetterLabels();
const std::vector<std::string>& badgeDigitLabels();

// The labels of one badge presentation, shared by every bar in turn so that no label is used
// twice: letters for Space and window buttons, digits for the trailing items.
struct ShortcutBadgeLabelCursors {
    std::size_t nextLetter = 0;
    std::size_t nextDigit = 0;

    // None once the labels are used up.
    std::optional<std::string> takeLetter();
    std::optional<std::string> takeDigit();
    std::vector<char> remainingLetters() const;
};

} // namespace tarvello

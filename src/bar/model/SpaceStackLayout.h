#pragma once

#include "bar/model/WindowListLayout.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvello {

// The row of Space buttons: 28-point squares, 4 apart (3 while expanded), inset 4 leading and 1
// trailing (5 while expanded); an empty stack takes no room and no gap after the Launcher.
struct SpaceStackLayout {
    static constexpr double buttonSide = 28;
    static constexpr double dividerHeight = 22;

    double leadingGap = 0;
    double width = 0;
    std::vector<ViewRect> buttons;

    static SpaceStackLayout make(std::size_t count, bool isExpanded, double height);
    // The 1-point line 2 points before a button whose group starts there.
    static ViewRect leadingDivider(const ViewRect& button);
};

// "space:<space>:window:<window>" or "space:<space>:placeholder": the key that keeps a Space
// button across rebuilds.
std::string spaceItemButtonIdentifier(const TarvelloSpaceItem& item);
// Whether the item at `index` starts a new Space group in an expanded list.
bool showsLeadingGroupDivider(const std::vector<TarvelloSpaceItem>& items, std::size_t index,
                              bool isExpanded);
// The Space divider's tool tip.
std::string otherSpacesToolTip(bool hasExpandedItems, bool isExpanded);

} // namespace tarvello

#pragma once

#include <optional>

namespace tarvello {

struct StashRowFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    bool operator==(const StashRowFrame&) const = default;
};

// Where a Stash row of `width` × `height` points places its parts (top-down): below 54 points
// only the icon, centred and at most 20 points; else the icon 20 points high, the title after
// it, and from 92 points the source application's 18-point icon first when there is one.
struct StashItemRowLayout {
    StashRowFrame icon;
    std::optional<StashRowFrame> title;
    std::optional<StashRowFrame> sourceIcon;

    static StashItemRowLayout make(double width, double height, bool hasSourceApplication);
};

} // namespace tarvello

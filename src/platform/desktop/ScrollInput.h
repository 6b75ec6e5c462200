#pragma once

namespace tarvello::platform {

// Where a scroll gesture stands, for the gesture itself and for its momentum afterwards.
enum class ScrollPhase { none, mayBegin, began, changed, stationary, ended, cancelled };

// A point in a view, y down from its top left, in points.
struct ViewPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ViewPoint&) const = default;
};

// A scroll event of a view. Line wheels report about one per notch; trackpads report precise
// deltas in points. Positive y moves the content down (the wheel rolled away from the user).
struct ScrollInput {
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    ScrollPhase phase = ScrollPhase::none;
    ScrollPhase momentumPhase = ScrollPhase::none;
    // The user's natural-direction setting flipped the deltas.
    bool isDirectionInvertedFromDevice = false;
    double timestamp = 0; // seconds
    ViewPoint location;

    // The end of a gesture, or of its momentum.
    bool endsGesture() const {
        return phase == ScrollPhase::cancelled || momentumPhase == ScrollPhase::ended ||
               momentumPhase == ScrollPhase::cancelled;
    }
};

} // namespace tarvello::platform

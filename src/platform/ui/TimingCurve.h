#pragma once

namespace tarvello::platform {

// How an animation's progress follows its time: a cubic Bézier curve from (0, 0) to (1, 1)
// with two control points, as the desktop's animations describe their timing.
struct TimingCurve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    static constexpr TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingCurve easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    // The desktop's default for implicit animations.
    static constexpr TimingCurve standard() { return {0.25, 0.1, 0.25, 1}; }

    // The progress at `time` (both from 0 to 1; time is clamped). Control points with x
    // outside 0 to 1 are clamped, so the curve stays a function of time.
    double progress(double time) const;

    bool operator==(const TimingCurve&) const = default;
};

} // namespace tarvello::platform

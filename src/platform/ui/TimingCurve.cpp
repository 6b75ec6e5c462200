#include "platform/ui/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace tarvello::platform {

namespace {

// One coordinate of the curve with end points 0 and 1 at parameter t.
double bezier(double p1, double p2, double t) {
    auto u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double p1, double p2, double t) {
    auto u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

double TimingCurve::progress(double time) const {
    if (!(time > 0)) {
        return 0;
    }
    if (time >= 1) {
        return 1;
    }
    auto cx1 = std::clamp(x1, 0.0, 1.0);
    auto cx2 = std::clamp(x2, 0.0, 1.0);
    // Newton's method converges in a few steps on ordinary curves; bisection catches the
    // flat ones. x(t) rises monotonically because the control points' x lie in 0 to 1.
    auto t = time;
    for (int step = 0; step < 8; ++step) {
        auto error = bezier(cx1, cx2, t) - time;
        if (std::abs(error) < 1e-9) {
            return bezier(y1, y2, t);
        }
        auto slope = bezierSlope(cx1, cx2, t);
        if (std::abs(slope) < 1e-9) {
            break;
        }
        t = std::clamp(t - error / slope, 0.0, 1.0);
    }
    double low = 0;
    double high = 1;
    t = time;
    for (int step = 0; step < 60 && high - low > 1e-12; ++step) {
        if (bezier(cx1, cx2, t) < time) {
            low = t;
        } else {
            high = t;
        }
        t = (low + high) / 2;
    }
    return bezier(y1, y2, t);
}

} // namespace tarvello::platform

#pragma once

#include <optional>

namespace tarvello {

// The arithmetic of the Launcher grid's page swipe, in points and seconds. Negative translation
// moves the content left, towards the next page.
namespace LauncherSwipeMath {

inline constexpr double startThreshold = 0.18;
inline constexpr double verticalWeight = 0.72;
inline constexpr double minimumTimeStep = 0.001;
inline constexpr double speedMemory = 0.58;
inline constexpr double neighbourDeadZone = 0.5;
inline constexpr double speedFloor = 1250;

struct Curve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;
    bool operator==(const Curve&) const = default;
};
inline constexpr Curve commitCurve{0.24, 0.88, 0.24, 1.0};
inline constexpr Curve springBackCurve{0.22, 0.84, 0.30, 1.0};

// A horizontal movement that starts a swipe: mostly sideways and not a tremor.
bool isHorizontalSwipe(double deltaX, double deltaY);
// How far the fingers must carry the page before a release turns it.
double commitDistance(double gridWidth);
// The speed after one more movement over `timeStep` seconds.
double smoothedSpeed(double speed, double movement, double timeStep);
// No rubber band: the page moves only towards a neighbour that exists, at most one width.
double clampedTranslation(double translation, double gridWidth, std::optional<int> originPage,
                          int pageCount);
std::optional<int> targetPage(double translation, std::optional<int> originPage, int pageCount);
// The neighbour a release commits to; none springs back. Speed plays no part.
std::optional<int> completionPage(std::optional<int> targetPage, double translation,
                                  double gridWidth);

// Where the two render grids end and how long they take to get there.
struct Settle {
    double currentEnd = 0;
    std::optional<double> targetEnd;
    double duration = 0;
    Curve curve;
};
// `hasTargetGrid`: a neighbour is shown beside the page.
Settle settle(bool commits, bool hasTargetGrid, double translation, double speed, double gridWidth);

} // namespace LauncherSwipeMath

} // namespace tarvello

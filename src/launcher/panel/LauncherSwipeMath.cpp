#include "launcher/panel/LauncherSwipeMath.h"

#include <algorithm>
#include <cmath>

namespace tarvello::LauncherSwipeMath {

namespace {

constexpr double commitShare = 0.18;
constexpr double minimumCommitDistance = 68;
constexpr double maximumCommitDistance = 108;
constexpr double commitDurations[] = {0.19, 0.33};
constexpr double springBackDurations[] = {0.14, 0.23};

} // namespace

bool isHorizontalSwipe(double deltaX, double deltaY) {
    return std::abs(deltaX) >= startThreshold &&
           std::abs(deltaY) * verticalWeight <= std::abs(deltaX);
}

double commitDistance(double gridWidth) {
    return std::clamp(gridWidth * commitShare, minimumCommitDistance, maximumCommitDistance);
}

double smoothedSpeed(double speed, double movement, double timeStep) {
    const double step = std::max(timeStep, minimumTimeStep);
    return speedMemory * speed + (1 - speedMemory) * movement / step;
}

double clampedTranslation(double translation, double gridWidth, std::optional<int> originPage,
                          int pageCount) {
    if (!originPage)
        return 0;
    const int lastPage = std::max(pageCount, 1) - 1;
    if (translation < 0)
        return *originPage < lastPage ? std::max(translation, -gridWidth) : 0;
    if (translation > 0)
        return *originPage > 0 ? std::min(translation, gridWidth) : 0;
    return 0;
}

std::optional<int> targetPage(double translation, std::optional<int> originPage, int pageCount) {
    if (!originPage || std::abs(translation) < neighbourDeadZone)
        return std::nullopt;
    const int neighbour = translation < 0 ? *originPage + 1 : *originPage - 1;
    if (neighbour < 0 || neighbour >= pageCount)
        return std::nullopt;
    return neighbour;
}

std::optional<int> completionPage(std::optional<int> targetPage, double translation,
                                  double gridWidth) {
    if (targetPage && std::abs(translation) >= commitDistance(gridWidth))
        return targetPage;
    return std::nullopt;
}

Settle settle(bool commits, bool hasTargetGrid, double translation, double speed,
              double gridWidth) {
    Settle result;
    if (commits) {
        result.currentEnd = translation < 0 ? -gridWidth : gridWidth;
        result.targetEnd = 0.0;
        result.curve = commitCurve;
    } else {
        result.currentEnd = 0;
        if (hasTargetGrid)
            result.targetEnd = translation < 0 ? gridWidth : -gridWidth;
        result.curve = springBackCurve;
    }
    const auto& limits = commits ? commitDurations : springBackDurations;
    const double distance = std::abs(result.currentEnd - translation);
    result.duration = distance == 0 ? limits[0]
                                    : std::clamp(distance / std::max(std::abs(speed), speedFloor),
                                                 limits[0], limits[1]);
    return result;
}

} // namespace tarvello::LauncherSwipeMath

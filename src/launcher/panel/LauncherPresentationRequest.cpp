#include "launcher/panel/LauncherPresentationRequest.h"

#include <cmath>

namespace tarvello {

platform::ScreenRect launcherScreenDefaultFrame(const platform::ScreenRect& screenFrame) {
    constexpr double inset = 6;
    constexpr double barHeight = 42;
    return {std::round(screenFrame.minX() + inset),
            std::round(screenFrame.minY() + barHeight + inset), 548, 600};
}

} // namespace tarvello

#include "performance/views/PerformanceBreakdownItem.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

std::string formatBreakdownPercent(std::optional<double> fraction) {
    if (!fraction || !std::isfinite(*fraction)) {
        return "--";
    }
    auto percent = std::lround(std::clamp(*fraction, 0.0, 1.0) * 100);
    return std::to_string(percent) + "%";
}

} // namespace tarvello

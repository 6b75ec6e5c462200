#include "performance/views/PerformanceGraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarvello::PerformanceGraphGeometry {

double plotHeight(const QRectF& bounds, double topInset) {
    auto height = topInset < 0 ? bounds.height() : bounds.height() - topInset;
    return std::max(height, 1.0);
}

std::array<double, 3> gridLineHeights(const QRectF& bounds, double topInset) {
    auto plot = plotHeight(bounds, topInset);
    return {bounds.y() + plot * 0.25, bounds.y() + plot * 0.5, bounds.y() + plot * 0.75};
}

double scaleMaximum(std::optional<double> fixedMaximum, std::span<const Series> series) {
    if (fixedMaximum) {
        return *fixedMaximum;
    }
    double largest = 0;
    for (auto values : series) {
        for (const auto& value : values) {
            if (value && std::isfinite(*value)) {
                largest = std::max(largest, *value);
            }
        }
    }
    return std::max(largest, 1.0);
}

std::vector<std::vector<QPointF>> subpaths(Series values, const QRectF& bounds, double topInset,
                                           double scale) {
    std::vector<std::vector<QPointF>> result;
    if (values.size() < 2 || !(scale > 0)) {
        return result;
    }
    auto plot = plotHeight(bounds, topInset);
    auto step = bounds.width() / static_cast<double>(values.size() - 1);
    std::vector<QPointF> current;
    auto close = [&] {
        if (current.size() >= 2) {
            result.push_back(std::move(current));
        }
        current.clear();
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& value = values[i];
        if (!value || !std::isfinite(*value)) {
            close();
            continue;
        }
        auto share = std::max(std::min(*value, scale), 0.0) / scale;
        current.emplace_back(bounds.x() + step * static_cast<double>(i), bounds.y() + share * plot);
    }
    close();
    return result;
}

} // namespace tarvello::PerformanceGraphGeometry

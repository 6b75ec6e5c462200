#pragma once

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <span>
#include <vector>

// The arithmetic of the history graph, in the graph's own coordinates: y grows upwards from
// the bottom edge of the bounds.
namespace tarvello::PerformanceGraphGeometry {

using Series = std::span<const std::optional<double>>;

// The height the values use: the bounds less the top inset (a negative inset counts as none),
// at least 1.
double plotHeight(const QRectF& bounds, double topInset);
// The heights of the three grid lines: a quarter, half and three quarters of the plot.
std::array<double, 3> gridLineHeights(const QRectF& bounds, double topInset);
// The value drawn at the top: the fixed maximum as given, else the largest present, finite
// value of the series (negatives as 0), at least 1.
double scaleMaximum(std::optional<double> fixedMaximum, std::span<const Series> series);
// The polylines of one series: the first value on the left edge, the last on the right; a
// missing or non-finite value ends a polyline, and a polyline of one point is dropped. None for
// fewer than two values or a scale not above 0.
std::vector<std::vector<QPointF>> subpaths(Series values, const QRectF& bounds, double topInset,
                                           double scale);

} // namespace tarvello::PerformanceGraphGeometry

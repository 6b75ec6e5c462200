#pragma once

#include "performance/sampling/PerformanceEnumerations.h"

#include <QRectF>

#include <optional>
#include <span>
#include <string>
#include <vector>

// The arithmetic of the CPU core grid, in the grid's own coordinates: y grows upwards from the
// bottom edge of the bounds.
namespace tarvello::PerformanceCoreGridGeometry {

// Up to this many cores show as a row of bars; more as a dense grid of squares.
inline constexpr std::size_t largestBarRow = 12;

enum class Layout { placeholder, barRow, denseGrid };
Layout layoutFor(std::size_t coreCount);

// A core without a kind counts as unknown.
PerformanceCPUCoreKind kindOf(std::span<const PerformanceCPUCoreKind> kinds, std::size_t core);
// "P", "E", or the core's number counted from 1.
std::string coreLabel(std::span<const PerformanceCPUCoreKind> kinds, std::size_t core);
// A present, finite percentage clamped to 0...100; none otherwise.
std::optional<double> usage(std::optional<double> percent);

struct CoreBar {
    QRectF cell;
    QRectF track;
    // The filled part, at least 2 points high; none without a usage.
    std::optional<QRectF> value;
    double cornerRadius = 0;
    // Of the kind's colour: 1 from 80 %, 0.78 from 55 %, else 0.52.
    double fillAlpha = 0;
};
std::vector<CoreBar> barRow(std::span<const std::optional<double>> percents, const QRectF& bounds);
double barFillAlpha(double usage);

struct DenseGrid {
    int columns = 0;
    int rows = 0;
    double side = 0;
    double spacing = 0;
    QPointF origin;
};
// The grid with the largest squares (fewer rows on a tie), centred; none when the bounds are
// empty or no column count gives squares of 2 points.
std::optional<DenseGrid> denseGridLayout(std::size_t coreCount, const QRectF& bounds);
// Core `core`'s square, counted from the top row, its origin snapped down to whole points and
// inset by 0.5.
QRectF denseSquare(const DenseGrid& grid, std::size_t core);
double denseSquareCornerRadius(const DenseGrid& grid);
// Of the kind's colour: 0.3 + 0.7 × usage / 100.
double denseFillAlpha(double usage);

} // namespace tarvello::PerformanceCoreGridGeometry

#include "performance/views/PerformanceCoreGridGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarvello::PerformanceCoreGridGeometry {

namespace {

constexpr double barSpacing = 6;
constexpr double barBottom = 13;
constexpr double smallestTrack = 6;
constexpr double smallestValue = 2;
constexpr double smallestSquare = 2;
constexpr std::size_t largestWideSpacedGrid = 48;

} // namespace

Layout layoutFor(std::size_t coreCount) {
    if (coreCount == 0) {
        return Layout::placeholder;
    }
    return coreCount <= largestBarRow ? Layout::barRow : Layout::denseGrid;
}

PerformanceCPUCoreKind kindOf(std::span<const PerformanceCPUCoreKind> kinds, std::size_t core) {
    return core < kinds.size() ? kinds[core] : PerformanceCPUCoreKind::unknown;
}

std::string coreLabel(std::span<const PerformanceCPUCoreKind> kinds, std::size_t core) {
    switch (kindOf(kinds, core)) {
    case PerformanceCPUCoreKind::performance:
        return "P";
    case PerformanceCPUCoreKind::efficiency:
        return "E";
    case PerformanceCPUCoreKind::unknown:
        break;
    }
    return std::to_string(core + 1);
}

std::optional<double> usage(std::optional<double> percent) {
    if (!percent || !std::isfinite(*percent)) {
        return std::nullopt;
    }
    return std::clamp(*percent, 0.0, 100.0);
}

double barFillAlpha(double usage) {
    if (usage >= 80) {
        return 1;
    }
    return usage >= 55 ? 0.78 : 0.52;
}

std::vector<CoreBar> barRow(std::span<const std::optional<double>> percents, const QRectF& bounds) {
    std::vector<CoreBar> bars;
    auto count = static_cast<double>(percents.size());
    if (percents.empty()) {
        return bars;
    }
    auto cellWidth = (bounds.width() - (count - 1) * barSpacing) / count;
    auto barWidth = std::min(std::max(0.36 * cellWidth, 4.0), 10.0);
    auto trackHeight = std::max(bounds.height() - 14, smallestTrack);
    for (std::size_t i = 0; i < percents.size(); ++i) {
        CoreBar bar;
        bar.cell = QRectF(bounds.x() + (cellWidth + barSpacing) * static_cast<double>(i),
                          bounds.y(), cellWidth, bounds.height());
        auto x = bar.cell.center().x() - barWidth / 2;
        auto bottom = bar.cell.y() + barBottom;
        bar.track = QRectF(x, bottom, barWidth, trackHeight);
        bar.cornerRadius = barWidth / 2;
        if (auto used = usage(percents[i])) {
            bar.value =
                QRectF(x, bottom, barWidth, std::max(*used / 100 * trackHeight, smallestValue));
            bar.fillAlpha = barFillAlpha(*used);
        }
        bars.push_back(bar);
    }
    return bars;
}

std::optional<DenseGrid> denseGridLayout(std::size_t coreCount, const QRectF& bounds) {
    if (coreCount == 0 || !(bounds.width() > 0) || !(bounds.height() > 0)) {
        return std::nullopt;
    }
    auto count = static_cast<int>(coreCount);
    double spacing = coreCount <= largestWideSpacedGrid ? 3 : 2;
    auto widest = static_cast<int>(std::floor((spacing + bounds.width()) / (spacing + 4)));
    widest = std::clamp(widest, 1, count);
    std::optional<DenseGrid> best;
    for (int columns = 1; columns <= widest; ++columns) {
        auto rows = (count + columns - 1) / columns;
        auto side = std::floor(std::min((bounds.height() - spacing * (rows - 1)) / rows,
                                        (bounds.width() - spacing * (columns - 1)) / columns));
        if (side < smallestSquare) {
            continue;
        }
        if (!best || side > best->side || (side == best->side && rows < best->rows)) {
            best = DenseGrid{columns, rows, side, spacing, {}};
        }
    }
    if (best) {
        auto width = spacing * (best->columns - 1) + best->side * best->columns;
        auto height = spacing * (best->rows - 1) + best->side * best->rows;
        best->origin = bounds.center() - QPointF(width / 2, height / 2);
    }
    return best;
}

QRectF denseSquare(const DenseGrid& grid, std::size_t core) {
    auto column = static_cast<int>(core) % grid.columns;
    auto row = static_cast<int>(core) / grid.columns;
    auto pitch = grid.side + grid.spacing;
    QRectF square(std::floor(grid.origin.x() + pitch * column),
                  std::floor(grid.origin.y() + pitch * (grid.rows - 1 - row)), grid.side,
                  grid.side);
    return square.adjusted(0.5, 0.5, -0.5, -0.5);
}

double denseSquareCornerRadius(const DenseGrid& grid) {
    return std::min(grid.side / 2, 3.0);
}

double denseFillAlpha(double usage) {
    return 0.3 + 0.7 * usage / 100;
}

} // namespace tarvello::PerformanceCoreGridGeometry

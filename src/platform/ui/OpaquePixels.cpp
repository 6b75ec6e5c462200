#include "platform/ui/OpaquePixels.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace tarvello::platform {

namespace {

constexpr int opaqueFrom = 128;
// Shown unblended, an antialiased edge pixel below this is darkened to a ring round the window;
// inside a body painted at that alpha it is shown, or the body would vanish.
constexpr int edgeOpaqueFrom = 160;

// Each row's runs of opaque pixels; rows with the same runs as the row above join its band, so
// that the rectangles come banded and sorted as a region keeps them.
class BandedRuns {
public:
    void addRow(int y, std::vector<QRect>& runs) {
        if (!sameRunsAsBand(runs)) {
            bandStart_ = rects_.size();
            rects_.insert(rects_.end(), runs.begin(), runs.end());
        } else {
            for (auto index = bandStart_; index < rects_.size(); ++index) {
                rects_[index].setBottom(y);
            }
        }
        runs.clear();
    }
    QRegion region() const {
        QRegion region;
        region.setRects(rects_.data(), int(rects_.size()));
        return region;
    }

private:
    bool sameRunsAsBand(const std::vector<QRect>& runs) const {
        if (runs.empty() || rects_.size() - bandStart_ != runs.size() ||
            rects_.back().bottom() + 1 != runs.front().top()) {
            return false;
        }
        for (std::size_t index = 0; index < runs.size(); ++index) {
            const auto& band = rects_[bandStart_ + index];
            if (band.left() != runs[index].left() || band.right() != runs[index].right()) {
                return false;
            }
        }
        return true;
    }

    std::vector<QRect> rects_;
    std::size_t bandStart_ = 0;
};

} // namespace

QRegion opaquePixels(const QImage& image, const QRect& area) {
    const QRect bounds = area & image.rect();
    if (bounds.isEmpty() || !image.hasAlphaChannel()) {
        return bounds;
    }
    // Alpha is the top byte of a 32-bit pixel in these formats; others are read as one of them,
    // with the pixels around the area that tell its edges.
    const bool direct = image.format() == QImage::Format_ARGB32_Premultiplied ||
                        image.format() == QImage::Format_ARGB32;
    const QRect readArea = direct ? image.rect() : bounds.adjusted(-1, -1, 1, 1) & image.rect();
    const QImage readable =
        direct ? image : image.copy(readArea).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto alphaAt = [&](int x, int y) {
        if (!readArea.contains(x, y)) {
            return 0;
        }
        const auto* row = reinterpret_cast<const QRgb*>(readable.constScanLine(y - readArea.top()));
        return qAlpha(row[x - readArea.left()]);
    };
    // Only an edge's alpha asks its neighbours.
    auto edgeShown = [&](int x, int y) {
        return alphaAt(x - 1, y) >= opaqueFrom && alphaAt(x + 1, y) >= opaqueFrom &&
               alphaAt(x, y - 1) >= opaqueFrom && alphaAt(x, y + 1) >= opaqueFrom;
    };
    BandedRuns bands;
    std::vector<QRect> runs;
    const int width = bounds.width();
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        // A window's picture is mostly wholly clear or wholly opaque: a plain shift and compare
        // per pixel, as fast in an unoptimised build as the pixels allow.
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(readable.constScanLine(y - readArea.top())) +
            (bounds.left() - readArea.left());
        int runStart = -1;
        for (int column = 0; column <= width; ++column) {
            bool shown = false;
            if (column < width) {
                const std::uint32_t alpha = pixels[column] >> 24;
                shown = alpha >= edgeOpaqueFrom ||
                        (alpha >= opaqueFrom && edgeShown(bounds.left() + column, y));
            }
            if (shown != (runStart >= 0)) {
                if (shown) {
                    runStart = column;
                } else {
                    runs.emplace_back(bounds.left() + runStart, y, column - runStart, 1);
                    runStart = -1;
                }
            }
        }
        if (!runs.empty()) {
            bands.addRow(y, runs);
        }
    }
    return bands.region();
}

} // namespace tarvello::platform

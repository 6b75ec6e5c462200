#include "foundation/views/OpticalOffset.h"

#include "platform/core/MainThreadCheck.h"
#include <QImage>
#include <QPainter>

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace tarvello {

namespace {

constexpr double pixelsPerPoint = 6;
constexpr int inkThreshold = 10;
constexpr double pointSizeWithoutFont = 11;

std::unordered_map<std::string, QPointF>& cache() {
    static std::unordered_map<std::string, QPointF> entries;
    return entries;
}

std::string decimal(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

struct InkSums {
    double total = 0;
    double x = 0;
    double y = 0;
};

InkSums sumInk(const QImage& canvas) {
    InkSums sums;
    for (int row = 0; row < canvas.height(); ++row) {
        const uchar* pixels = canvas.constScanLine(row);
        for (int column = 0; column < canvas.width(); ++column) {
            double value = pixels[column];
            if (value <= inkThreshold) {
                continue;
            }
            sums.total += value;
            sums.x += (column + 0.5) * value;
            sums.y += (row + 0.5) * value;
        }
    }
    return sums;
}

} // namespace

std::string opticalOffsetCacheKey(const platform::AttributedText& text) {
    bool hasFont = text.font && !text.text.isEmpty();
    return text.text.toStdString() + "|" + (hasFont ? text.font->name() : "?") + "|" +
           decimal(hasFont ? text.font->pointSize : 0.0);
}

std::optional<QPointF> cachedOpticalOffset(const std::string& key) {
    auto found = cache().find(key);
    if (found == cache().end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<QPointF> opticalOffset(const platform::TextLine& line) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto& text = line.attributedText();
    auto key = opticalOffsetCacheKey(text);
    if (auto cached = cachedOpticalOffset(key)) {
        return cached;
    }
    auto measured =
        measureInkCentroid(line, text.font ? text.font->pointSize : pointSizeWithoutFont);
    if (measured) {
        cache().emplace(key, *measured);
    }
    return measured;
}

std::optional<QPointF> measureInkCentroid(const platform::TextLine& line, double pointSize) {
    double size = pointSize <= 1 ? 1 : pointSize;
    int pixels = static_cast<int>(std::ceil(4 * pixelsPerPoint * size));
    if (line.glyphRuns().isEmpty() || pixels < 1) {
        return std::nullopt;
    }
    QImage canvas(pixels, pixels, QImage::Format_Grayscale8);
    if (canvas.isNull()) {
        return std::nullopt;
    }
    canvas.fill(0);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelsPerPoint, pixelsPerPoint);
        painter.setPen(Qt::white);
        // The line origin at the centre of the canvas.
        QPointF origin(2 * size, 2 * size);
        for (const auto& run : line.glyphRuns()) {
            if (run.rawFont().isValid() && !run.glyphIndexes().isEmpty()) {
                painter.drawGlyphRun(origin, run);
            }
        }
    }
    auto sums = sumInk(canvas);
    if (sums.total == 0) {
        return std::nullopt;
    }
    return QPointF(sums.x / sums.total / pixelsPerPoint - 2 * size,
                   (pixels - sums.y / sums.total) / pixelsPerPoint - 2 * size);
}

} // namespace tarvello

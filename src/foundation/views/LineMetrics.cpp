#include "foundation/views/LineMetrics.h"

#include <QRawFont>

#include <utility>
#include <vector>

namespace tarvello {

namespace {

// Large enough that the font's measures scale down exactly.
constexpr int measuringPixelSize = 512;

} // namespace

LineMetrics lineMetrics(const platform::FontSpec& font) {
    // Views ask for the same few fonts over and over; the main thread alone asks.
    static std::vector<std::pair<platform::FontSpec, LineMetrics>> known;
    for (const auto& [knownFont, metrics] : known) {
        if (knownFont == font) {
            return metrics;
        }
    }
    auto raw = QRawFont::fromFont(platform::qFont(font, measuringPixelSize));
    auto factor = font.pointSize / measuringPixelSize;
    LineMetrics metrics{raw.ascent() * factor, raw.descent() * factor};
    known.emplace_back(font, metrics);
    return metrics;
}

} // namespace tarvello

#pragma once

#include "platform/ui/TextLine.h"

#include <QPointF>

#include <optional>
#include <string>

// Where the ink of a short text sits, for centring it by eye rather than by its metrics. The
// cache lives for the process, only grows and has no lock: main thread only.
namespace tarvello {

// Ink centroid of the text relative to its line origin, in points, y counted upwards;
// measured once per text, font and size. None when the glyphs leave no ink.
std::optional<QPointF> opticalOffset(const platform::TextLine& line);
// The rasterised measurement behind `opticalOffset`, uncached.
std::optional<QPointF> measureInkCentroid(const platform::TextLine& line, double pointSize);
// "text|font name|size", the size with at least one fractional digit ("?" and 0.0 without a
// font).
std::string opticalOffsetCacheKey(const platform::AttributedText& text);
// What the cache holds for `key`, without measuring.
std::optional<QPointF> cachedOpticalOffset(const std::string& key);

} // namespace tarvello

#pragma once

#include "foundation/views/LineMetrics.h"
#include "foundation/views/TarvelloLabel.h"

#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarvello {

// A label's line height in whole points.
inline double listLineHeight(const TarvelloLabel& label) {
    return std::ceil(lineMetrics(label.fontSpec()).height());
}

// Places `widget` at the frame rounded to whole points; never negative.
inline void setListFrame(QWidget& widget, double x, double y, double width, double height) {
    widget.setGeometry(QRectF(x, y, std::max(width, 0.0), std::max(height, 0.0)).toRect());
}

// Places `widget` at x with `width`, centred vertically in `height`; never negative.
inline void placeListColumn(QWidget& widget, double x, double width, double height,
                            double ownHeight) {
    widget.setGeometry(
        QRectF(x, (height - ownHeight) / 2, std::max(width, 0.0), ownHeight).toAlignedRect());
}

} // namespace tarvello

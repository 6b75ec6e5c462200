#pragma once

#include <QRectF>
#include <QWidget>

#include <algorithm>

namespace tarvello {

// Places `widget` at x with `width`, centred vertically in `height`; never negative.
inline void placeListColumn(QWidget& widget, double x, double width, double height,
                            double ownHeight) {
    widget.setGeometry(
        QRectF(x, (height - ownHeight) / 2, std::max(width, 0.0), ownHeight).toAlignedRect());
}

} // namespace tarvello

#pragma once

#include "platform/core/Appearance.h"

#include <QWidget>

namespace tarvello {

// The coloured square of a legend row. Its colour is resolved once, when it is made, as a
// layer's would be; the legend rebuilds its rows to follow an appearance change.
class PerformanceLegendSwatchView final : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceLegendSwatchView(const platform::DynamicColor& color,
                                         QWidget* parent = nullptr);

    const platform::RGBAColor& resolvedColor() const { return resolvedColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::RGBAColor resolvedColor_;
};

} // namespace tarvello

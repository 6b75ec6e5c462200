#include "settings/SettingsSlider.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

SettingsSlider::SettingsSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    QSlider::setRange(0, steps);
    setTracking(true);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (!isPlacing_) {
            takeKnobPosition(position);
        }
    });
}

void SettingsSlider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, minimum_, maximum_);
    placeKnob();
}

void SettingsSlider::setDoubleValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
    placeKnob();
}

void SettingsSlider::moveTo(double value) {
    setDoubleValue(value);
    if (onAction) {
        onAction();
    }
}

void SettingsSlider::placeKnob() {
    isPlacing_ = true;
    double span = maximum_ - minimum_;
    setValue(span > 0 ? static_cast<int>(std::lround((value_ - minimum_) / span * steps)) : 0);
    isPlacing_ = false;
}

void SettingsSlider::takeKnobPosition(int position) {
    value_ = minimum_ + (maximum_ - minimum_) * position / steps;
    if (onAction) {
        onAction();
    }
}

} // namespace tarvello

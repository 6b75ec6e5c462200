#pragma once

#include <QSlider>

#include <functional>

namespace tarvello {

// A continuous horizontal slider over a range of real numbers: it calls `onAction` at every
// movement while dragged. A value set from code is kept exactly and calls nothing.
class SettingsSlider final : public QSlider {
public:
    explicit SettingsSlider(QWidget* parent = nullptr);

    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    double doubleValue() const { return value_; }
    void setRange(double minimum, double maximum);
    void setDoubleValue(double value);
    // As a drag to `value` would: moves the knob, then calls `onAction`.
    void moveTo(double value);

    std::function<void()> onAction;

private:
    void placeKnob();
    void takeKnobPosition(int position);

    static constexpr int steps = 1000;
    double minimum_ = 0;
    double maximum_ = 1;
    double value_ = 0;
    bool isPlacing_ = false;
};

} // namespace tarvello

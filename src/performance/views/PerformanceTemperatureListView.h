#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceScrollingListView.h"

#include <string>
#include <vector>

namespace tarvello {

class TarvelloLabel;

// The Thermal page's list of every temperature sensor of the newest sample, in the order the
// sample gives them: name over identifier, category, reading. Main thread.
class PerformanceTemperatureListView final : public PerformanceScrollingListView {
public:
    static constexpr int rowHeight = 42;

    explicit PerformanceTemperatureListView(QWidget* parent = nullptr);

    QPointF applySensors(const std::vector<PerformanceTemperatureSensorSnapshot>& sensors);

protected:
    void layOutHeader() override;

private:
    TarvelloLabel* sensorHeading_;
    TarvelloLabel* typeHeading_;
    TarvelloLabel* temperatureHeading_;
};

// The identifier up to its first "#".
std::string temperatureSensorIdentifierText(const std::string& identifier);

} // namespace tarvello

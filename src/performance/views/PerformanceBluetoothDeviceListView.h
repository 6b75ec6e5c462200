#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceScrollingListView.h"
#include "platform/core/Appearance.h"

#include <string_view>
#include <vector>

namespace tarvello {

class TarvelloLabel;

// The Battery page's list of the Bluetooth devices that report a battery, in the order given:
// a symbol by the device's name, the name, and the level coloured by how low it is.
class PerformanceBluetoothDeviceListView final : public PerformanceScrollingListView {
public:
    static constexpr int rowHeight = 42;

    explicit PerformanceBluetoothDeviceListView(QWidget* parent = nullptr);

    QPointF apply(const std::vector<PerformanceBluetoothDeviceSnapshot>& devices);

protected:
    void layOutHeader() override;

private:
    TarvelloLabel* deviceHeading_;
    TarvelloLabel* batteryHeading_;
};

// The symbol of a device by the first word of a fixed list its lower-cased name holds.
std::string_view bluetoothDeviceSymbolName(std::string_view name);
// Red at 20 % and below, amber to 40 %, green above.
const platform::DynamicColor& bluetoothBatteryColor(double percent);

} // namespace tarvello

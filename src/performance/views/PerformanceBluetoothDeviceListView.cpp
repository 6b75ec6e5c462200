#include "performance/views/PerformanceBluetoothDeviceListView.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/LineMetrics.h"
#include "foundation/views/SymbolView.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceListColumns.h"
#include "performance/views/PerformancePalette.h"
#include "platform/ui/SymbolImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr double nameLeading = 36;
constexpr double batteryWidth = 64;
constexpr double iconWidth = 18;
constexpr double iconHeight = 16;

class BluetoothDeviceRowView final : public PerformanceInsetRoundedView,
                                     public PerformanceAppearanceRefreshable {
public:
    explicit BluetoothDeviceRowView(const PerformanceBluetoothDeviceSnapshot& device)
        : device_(device), iconView_(new SymbolView(this)),
          nameLabel_(makeTarvelloLabel(QString::fromStdString(device.name),
                                       platform::systemFont(12, FontWeight::semibold),
                                       Palette::performanceLabelColor(), this)),
          valueLabel_(makeTarvelloLabel(
              QString::fromStdString(formatPerformancePercent(device.batteryPercent)),
              platform::monospacedDigitSystemFont(12, FontWeight::semibold),
              bluetoothBatteryColor(device.batteryPercent), this)) {
        setCornerRadius(10);
        setStrokeInset(1);
        applyPerformanceRowAppearance(*this);
        setFixedHeight(PerformanceBluetoothDeviceListView::rowHeight);
        valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        iconView_->setSymbol(
            platform::SymbolImage::named(bluetoothDeviceSymbolName(device.name), 13));
        tintIcon();
    }

    void refreshAppearance() override {
        applyPerformanceRowAppearance(*this);
        valueLabel_->setTextColor(bluetoothBatteryColor(device_.batteryPercent));
        tintIcon();
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        PerformanceInsetRoundedView::resizeEvent(event);
        auto height = static_cast<double>(this->height());
        auto valueX = width() - 10 - batteryWidth;
        placeListColumn(*iconView_, 10, iconWidth, height, iconHeight);
        auto nameX = 10 + iconWidth + 8;
        placeListColumn(*nameLabel_, nameX, valueX - 12 - nameX, height,
                        listLineHeight(*nameLabel_));
        placeListColumn(*valueLabel_, valueX, batteryWidth, height, listLineHeight(*valueLabel_));
    }

private:
    void tintIcon() {
        iconView_->setTint(
            TarvelloSettings::resolvedCGColor(Palette::performanceSecondaryLabelColor()));
    }

    PerformanceBluetoothDeviceSnapshot device_;
    SymbolView* iconView_;
    TarvelloLabel* nameLabel_;
    TarvelloLabel* valueLabel_;
};

} // namespace

std::string_view bluetoothDeviceSymbolName(std::string_view name) {
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto holds = [&](std::string_view word) { return lowered.find(word) != std::string::npos; };
    if (holds("case")) {
        return "airpodspro.chargingcase.wireless.fill";
    }
    if (holds("airpod")) {
        return holds("pro") ? "airpodspro" : "airpods";
    }
    if (holds("headphone") || holds("headset") || holds("buds")) {
        return "headphones";
    }
    if (holds("trackpad")) {
        return "rectangle.and.hand.point.up.left.fill";
    }
    if (holds("mouse")) {
        return holds("magic") ? "magicmouse.fill" : "computermouse.fill";
    }
    if (holds("keyboard")) {
        return "keyboard.fill";
    }
    return "dot.radiowaves.left.and.right";
}

const platform::DynamicColor& bluetoothBatteryColor(double percent) {
    if (percent <= 20) {
        return Palette::performanceRedColor();
    }
    return percent <= 40 ? Palette::performanceAmberColor() : Palette::performanceGreenColor();
}

PerformanceBluetoothDeviceListView::PerformanceBluetoothDeviceListView(QWidget* parent)
    : PerformanceScrollingListView(parent), deviceHeading_(makeTitleHeading("Device")),
      batteryHeading_(makeColumnHeading("Battery", Qt::AlignRight)) {}

void PerformanceBluetoothDeviceListView::layOutHeader() {
    auto width = static_cast<double>(headerView().width());
    auto height = static_cast<double>(headerView().height());
    auto batteryX = width - 10 - batteryWidth;
    placeListColumn(*deviceHeading_, nameLeading, batteryX - 12 - nameLeading, height,
                    listLineHeight(*deviceHeading_));
    placeListColumn(*batteryHeading_, batteryX, batteryWidth, height,
                    listLineHeight(*batteryHeading_));
}

QPointF PerformanceBluetoothDeviceListView::apply(
    const std::vector<PerformanceBluetoothDeviceSnapshot>& devices) {
    std::vector<QWidget*> rows;
    for (const auto& device : devices) {
        rows.push_back(new BluetoothDeviceRowView(device));
    }
    if (rows.empty()) {
        rows.push_back(makeEmptyRow("No Bluetooth devices reporting battery", rowHeight));
    }
    return replaceRows(rows, false);
}

} // namespace tarvello

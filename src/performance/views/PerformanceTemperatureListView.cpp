#include "performance/views/PerformanceTemperatureListView.h"

#include "foundation/views/LineMetrics.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceListColumns.h"
#include "performance/views/PerformancePalette.h"

#include <cmath>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr double typeWidth = 72;
constexpr double temperatureWidth = 64;

// Category and reading columns shared by the header and the rows.
struct Columns {
    double typeX;
    double temperatureX;
    explicit Columns(double width)
        : typeX(width - 10 - temperatureWidth - 12 - typeWidth),
          temperatureX(width - 10 - temperatureWidth) {}
};

class TemperatureRowView final : public PerformanceInsetRoundedView,
                                 public PerformanceAppearanceRefreshable {
public:
    explicit TemperatureRowView(const PerformanceTemperatureSensorSnapshot& sensor)
        : nameLabel_(makeTarvelloLabel({}, platform::systemFont(12, FontWeight::semibold),
                                       Palette::performanceLabelColor(), this)),
          identifierLabel_(makeTarvelloLabel({}, platform::systemFont(9),
                                             Palette::performanceTertiaryLabelColor(), this)),
          categoryLabel_(makeTarvelloLabel({}, platform::systemFont(10, FontWeight::medium),
                                           Palette::performanceSecondaryLabelColor(), this)),
          valueLabel_(
              makeTarvelloLabel({}, platform::monospacedDigitSystemFont(12, FontWeight::semibold),
                                Palette::performanceRedColor(), this)) {
        setCornerRadius(10);
        setStrokeInset(1);
        applyPerformanceRowAppearance(*this);
        setFixedHeight(PerformanceTemperatureListView::rowHeight);
        categoryLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setSensor(sensor);
    }

    // Only texts that changed are set again, so a steady sensor costs nothing.
    void setSensor(const PerformanceTemperatureSensorSnapshot& sensor) {
        nameLabel_->setText(QString::fromStdString(sensor.name));
        identifierLabel_->setText(
            QString::fromStdString(temperatureSensorIdentifierText(sensor.identifier)));
        categoryLabel_->setText(QString::fromStdString(sensor.category));
        valueLabel_->setText(
            QString::fromStdString(formatPerformanceTemperature(sensor.temperatureCelsius)));
    }

    void refreshAppearance() override {
        applyPerformanceRowAppearance(*this);
        valueLabel_->setTextColor(Palette::performanceRedColor());
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        PerformanceInsetRoundedView::resizeEvent(event);
        Columns columns(width());
        auto rowHeight = static_cast<double>(height());
        auto nameHeight = listLineHeight(*nameLabel_);
        auto identifierHeight = listLineHeight(*identifierLabel_);
        auto stackTop = (rowHeight - nameHeight - 1 - identifierHeight) / 2;
        auto stackWidth = std::max(columns.typeX - 12 - 10, 0.0);
        nameLabel_->setGeometry(QRectF(10, stackTop, stackWidth, nameHeight).toAlignedRect());
        identifierLabel_->setGeometry(
            QRectF(10, stackTop + nameHeight + 1, stackWidth, identifierHeight).toAlignedRect());
        placeListColumn(*categoryLabel_, columns.typeX, typeWidth, rowHeight,
                        listLineHeight(*categoryLabel_));
        placeListColumn(*valueLabel_, columns.temperatureX, temperatureWidth, rowHeight,
                        listLineHeight(*valueLabel_));
    }

private:
    TarvelloLabel* nameLabel_;
    TarvelloLabel* identifierLabel_;
    TarvelloLabel* categoryLabel_;
    TarvelloLabel* valueLabel_;
};

} // namespace

std::string temperatureSensorIdentifierText(const std::string& identifier) {
    return identifier.substr(0, identifier.find('#'));
}

PerformanceTemperatureListView::PerformanceTemperatureListView(QWidget* parent)
    : PerformanceScrollingListView(parent), sensorHeading_(makeTitleHeading("Sensor")),
      typeHeading_(makeColumnHeading("Type", Qt::AlignLeft)),
      temperatureHeading_(makeColumnHeading("Temp", Qt::AlignRight)) {}

void PerformanceTemperatureListView::layOutHeader() {
    Columns columns(headerView().width());
    auto height = static_cast<double>(headerView().height());
    placeListColumn(*sensorHeading_, 10, columns.typeX - 12 - 10, height,
                    listLineHeight(*sensorHeading_));
    placeListColumn(*typeHeading_, columns.typeX, typeWidth, height, listLineHeight(*typeHeading_));
    placeListColumn(*temperatureHeading_, columns.temperatureX, temperatureWidth, height,
                    listLineHeight(*temperatureHeading_));
}

QPointF PerformanceTemperatureListView::applySensors(
    const std::vector<PerformanceTemperatureSensorSnapshot>& sensors) {
    // Rows already shown take the new sensors in order; only missing ones are made.
    std::vector<TemperatureRowView*> shown;
    for (auto* row : this->rows()) {
        if (auto* sensorRow = dynamic_cast<TemperatureRowView*>(row)) {
            shown.push_back(sensorRow);
        }
    }
    std::vector<QWidget*> rows;
    for (std::size_t index = 0; index < sensors.size(); ++index) {
        if (index < shown.size()) {
            shown[index]->setSensor(sensors[index]);
            rows.push_back(shown[index]);
        } else {
            rows.push_back(new TemperatureRowView(sensors[index]));
        }
    }
    if (rows.empty()) {
        rows.push_back(makeEmptyRow("No hardware temperature sensors exposed", rowHeight));
    }
    return replaceRows(rows, false);
}

} // namespace tarvello

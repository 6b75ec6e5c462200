// The Thermal tab (temperature and fan cards, the temperature history and every sensor) and the
// Battery tab (charge and time, details, charge history while it moves, Bluetooth batteries).
#include "foundation/views/LineMetrics.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceBluetoothDeviceListView.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformancePageCards.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformancePageView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceSummaryCardView.h"
#include "performance/views/PerformanceTemperatureListView.h"
#include "performance/views/PerformanceThermalBatteryTexts.h"

#include <array>
#include <cmath>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
constexpr int cardRowHeight = 86;
constexpr int thermalHistoryHeight = 150;
constexpr int chargeHistoryHeight = 78;
constexpr int thermalGap = 10;
constexpr int batteryGap = 8;
constexpr int detailsInset = 4;

using CardTexts = PerformanceCardTexts (*)(const PerformanceSnapshot*);

PerformanceSummaryCardView* makeTextCard(const QString& title, const platform::DynamicColor& accent,
                                         double valueFontSize, const PerformanceSnapshot* snapshot,
                                         CardTexts texts) {
    auto* card = makeSummaryCard(title, accent, valueFontSize);
    applyCardTexts(*card, texts(snapshot));
    return card;
}

// The details line keeps its place while hidden; its text sits 4 points in from each side.
class BatteryDetailsLine final : public QWidget {
public:
    BatteryDetailsLine()
        : label_(makeTarvelloLabel(
              {}, platform::monospacedDigitSystemFont(10, platform::FontWeight::medium),
              Palette::performanceTertiaryLabelColor(), this)) {}

    int lineHeight() const {
        return static_cast<int>(std::ceil(lineMetrics(label_->fontSpec()).height()));
    }
    void apply(const std::optional<std::string>& text) {
        label_->setText(text ? QString::fromStdString(*text) : QString());
        label_->setVisible(text.has_value());
    }
    TarvelloLabel& label() const { return *label_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        label_->setGeometry(detailsInset, 0, std::max(width() - 2 * detailsInset, 0), height());
    }

private:
    TarvelloLabel* label_;
};

} // namespace

PerformancePagePresentation PerformanceDetailView::makeThermalPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    struct Card {
        const char* title;
        const platform::DynamicColor& accent;
        CardTexts texts;
    };
    const std::array<Card, 4> kinds{{
        {"Hottest", Palette::performanceRedColor(), hottestCardTexts},
        {"Average", Palette::performanceAmberColor(), averageTemperatureCardTexts},
        {"Fans", Palette::performanceBlueColor(), fansCardTexts},
        {"Sensors", Palette::performanceTealColor(), sensorsCardTexts},
    }};
    std::array<PerformanceSummaryCardView*, 4> cards{};
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        cards[index] =
            makeTextCard(kinds[index].title, kinds[index].accent, 18, newest, kinds[index].texts);
    }
    auto* history = makeHistoryCard("Thermal History", Palette::performanceRedColor(),
                                    Palette::performanceAmberColor());
    applyHistoryContent(*history, thermalHistoryContent(currentSnapshots_));
    auto* sensors = new PerformanceTemperatureListView;
    sensors->applySensors(newest ? newest->temperatureSensors
                                 : std::vector<PerformanceTemperatureSensorSnapshot>{});

    auto* page = new PerformancePageView;
    page->addRow(makePerformanceCardRow({cards.begin(), cards.end()}), cardRowHeight);
    page->addRow(history, thermalHistoryHeight, thermalGap);
    page->addRow(sensors, std::nullopt, thermalGap);

    auto apply = [kinds, cards, history,
                  sensors](const std::vector<PerformanceSnapshot>& snapshots) {
        const auto* latest = newestSnapshot(snapshots);
        for (std::size_t index = 0; index < kinds.size(); ++index) {
            applyCardTexts(*cards[index], kinds[index].texts(latest));
        }
        applyHistoryContent(*history, thermalHistoryContent(snapshots));
        sensors->applySensors(latest ? latest->temperatureSensors
                                     : std::vector<PerformanceTemperatureSensorSnapshot>{});
    };
    auto refresh = [cards, history, sensors, page] {
        for (auto* card : cards) {
            card->refreshAppearance();
        }
        history->refreshAppearance();
        sensors->refreshAppearance();
        page->update();
    };
    return {page, apply, refresh};
}

PerformancePagePresentation PerformanceDetailView::makeBatteryPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    auto* charge =
        makeTextCard("Charge", Palette::performanceGreenColor(), 30, newest, chargeCardTexts);
    auto* time =
        makeTextCard("Time", Palette::performanceBlueColor(), 15, newest, batteryTimeCardTexts);
    auto* details = new BatteryDetailsLine;
    details->apply(batteryDetailsText(newest));
    auto* history = makeHistoryCard("Charge History", Palette::performanceGreenColor(),
                                    Palette::performanceVioletColor());
    applyHistoryContent(*history, chargeHistoryContent(currentSnapshots_));
    history->setVisible(showsChargeHistory(newest));
    auto* devices = new PerformanceBluetoothDeviceListView;
    devices->apply(newest ? newest->bluetoothDevices
                          : std::vector<PerformanceBluetoothDeviceSnapshot>{});

    // The list stands 8 points below the Charge History card while it shows, else 8 points
    // below the details line.
    auto* page = new PerformancePageView;
    page->addRow(makeBatteryHeaderRow(charge, {time}), cardRowHeight);
    page->addRow(details, details->lineHeight(), batteryGap, true);
    page->addRow(history, chargeHistoryHeight, batteryGap);
    page->addRow(devices, std::nullopt, batteryGap);

    auto apply = [charge, time, details, history, devices,
                  page](const std::vector<PerformanceSnapshot>& snapshots) {
        const auto* latest = newestSnapshot(snapshots);
        applyCardTexts(*charge, chargeCardTexts(latest));
        applyCardTexts(*time, batteryTimeCardTexts(latest));
        details->apply(batteryDetailsText(latest));
        applyHistoryContent(*history, chargeHistoryContent(snapshots));
        if (history->isHidden() == showsChargeHistory(latest)) {
            history->setVisible(showsChargeHistory(latest));
            page->layOutRows();
        }
        devices->apply(latest ? latest->bluetoothDevices
                              : std::vector<PerformanceBluetoothDeviceSnapshot>{});
    };
    auto refresh = [charge, time, history, devices, page] {
        charge->refreshAppearance();
        time->refreshAppearance();
        history->refreshAppearance();
        devices->refreshAppearance();
        page->update();
    };
    return {page, apply, refresh};
}

} // namespace tarvello

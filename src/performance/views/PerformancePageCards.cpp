#include "performance/views/PerformancePageCards.h"

#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformanceGraphView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceRateSummaryCardView.h"
#include "performance/views/PerformanceSummaryCardView.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
constexpr double pageValueFontSize = 18;
constexpr double cardRowGap = 8;

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

void setShownText(TarvelloLabel& label, const std::optional<std::string>& text) {
    label.setText(text ? qText(*text) : QString());
    label.setVisible(text.has_value());
}

// Lays its cards out side by side, each as wide as its weight says; the gaps take what rounding
// leaves.
class PerformanceCardRow final : public QWidget {
public:
    PerformanceCardRow(const std::vector<QWidget*>& cards, std::vector<double> weights)
        : cards_(cards), weights_(std::move(weights)) {
        for (auto* card : cards_) {
            card->setParent(this);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (cards_.empty()) {
            return;
        }
        double totalWeight = 0;
        for (auto weight : weights_) {
            totalWeight += weight;
        }
        auto room = std::max(width() - cardRowGap * static_cast<double>(cards_.size() - 1), 0.0);
        double x = 0;
        for (std::size_t index = 0; index < cards_.size(); ++index) {
            auto cardWidth = room * weights_[index] / totalWeight;
            auto left = std::round(x);
            auto right = std::round(x + cardWidth);
            cards_[index]->setGeometry(static_cast<int>(left), 0, static_cast<int>(right - left),
                                       height());
            x += cardWidth + cardRowGap;
        }
    }

private:
    std::vector<QWidget*> cards_;
    std::vector<double> weights_;
};

} // namespace

PerformanceSummaryCardView*
makeSummaryCard(const QString& title, const platform::DynamicColor& accent, double valueFontSize) {
    auto* card = new PerformanceSummaryCardView(title, accent, valueFontSize);
    applyCardTexts(*card, {"--", "Waiting"});
    return card;
}

void applyCardTexts(PerformanceSummaryCardView& card, const PerformanceCardTexts& texts) {
    card.valueLabel().setText(qText(texts.value));
    card.detailLabel().setText(qText(texts.detail));
}

PerformanceSummaryCardView* makeCPUSummaryCard(const PerformanceSnapshot* snapshot,
                                               bool showsCoreCount) {
    auto* card = makeSummaryCard("CPU", Palette::performanceCoralColor(), pageValueFontSize);
    updateCPUSummaryCard(*card, snapshot, showsCoreCount);
    return card;
}

void updateCPUSummaryCard(PerformanceSummaryCardView& card, const PerformanceSnapshot* snapshot,
                          bool showsCoreCount) {
    applyCardTexts(card, cpuCardTexts(snapshot, showsCoreCount));
    std::optional<std::vector<std::optional<double>>> percents;
    if (showsCoreCount && snapshot) {
        percents = snapshot->cpuCoreUsagePercents;
    }
    card.updateCoreGrid(percents,
                        snapshot ? snapshot->cpuCoreKinds : std::vector<PerformanceCPUCoreKind>{});
}

PerformanceSummaryCardView* makeGPUSummaryCard(const PerformanceSnapshot* snapshot) {
    auto* card = makeSummaryCard("GPU", Palette::performanceAmberColor(), pageValueFontSize);
    applyCardTexts(*card, gpuCardTexts(snapshot));
    return card;
}

PerformanceSummaryCardView* makeMemorySummaryCard(const PerformanceSnapshot* snapshot) {
    auto* card = makeSummaryCard("Memory", Palette::performanceBlueColor(), pageValueFontSize);
    applyCardTexts(*card, memoryCardTexts(snapshot));
    return card;
}

PerformanceSummaryCardView* makeUnifiedMemoryCard(const PerformanceSnapshot* snapshot) {
    auto* card = makeSummaryCard("Unified", Palette::performanceAmberColor(), pageValueFontSize);
    applyCardTexts(*card, unifiedMemoryCardTexts(snapshot));
    return card;
}

PerformanceSummaryCardView* makeDownloadCard(const PerformanceSnapshot* snapshot) {
    auto* card = makeSummaryCard("Down", Palette::performanceGreenColor(), pageValueFontSize);
    applyCardTexts(*card, networkRateCardTexts(snapshot, true));
    return card;
}

PerformanceSummaryCardView* makeUploadCard(const PerformanceSnapshot* snapshot) {
    auto* card = makeSummaryCard("Up", Palette::performanceVioletColor(), pageValueFontSize);
    applyCardTexts(*card, networkRateCardTexts(snapshot, false));
    return card;
}

void updateDiskSummaryCard(PerformanceDiskSummaryCardView& card,
                           const PerformanceSnapshot* snapshot) {
    card.readValueLabel().setText(qText(
        formatPerformanceByteRate(snapshot ? snapshot->diskReadBytesPerSecond : std::nullopt)));
    card.writeValueLabel().setText(qText(
        formatPerformanceByteRate(snapshot ? snapshot->diskWrittenBytesPerSecond : std::nullopt)));
}

void updateNetworkSummaryCard(PerformanceNetworkSummaryCardView& card,
                              const PerformanceSnapshot* snapshot) {
    card.downloadValueLabel().setText(qText(
        formatPerformanceByteRate(snapshot ? snapshot->receivedBytesPerSecond : std::nullopt)));
    card.uploadValueLabel().setText(
        qText(formatPerformanceByteRate(snapshot ? snapshot->sentBytesPerSecond : std::nullopt)));
}

PerformanceGraphCardView* makeHistoryCard(const QString& title,
                                          const platform::DynamicColor& primary,
                                          const platform::DynamicColor& secondary,
                                          QWidget* leadingAccessory, bool showsTitle,
                                          const platform::DynamicColor* tertiary) {
    return new PerformanceGraphCardView(
        title, primary, secondary, tertiary ? *tertiary : Palette::performanceTertiaryLabelColor(),
        leadingAccessory, showsTitle);
}

void applyHistoryContent(PerformanceGraphCardView& card, const PerformanceHistoryContent& content) {
    card.valueLabel().setText(qText(content.value));
    setShownText(card.secondaryValueLabel(), content.secondaryValue);
    setShownText(card.tertiaryValueLabel(), content.tertiaryValue);
    setShownText(card.annotationLabel(), content.annotation);
    auto& graph = card.graphView();
    graph.primaryValues = content.primary;
    graph.secondaryValues = content.secondary;
    graph.tertiaryValues = content.tertiary;
    graph.topInset = content.topInset();
    graph.fixedMaximum = content.fixedMaximum;
    graph.update();
}

QWidget* makePerformanceCardRow(const std::vector<QWidget*>& cards) {
    return new PerformanceCardRow(cards, std::vector<double>(cards.size(), 1));
}

QWidget* makeBatteryHeaderRow(QWidget* lead, const std::vector<QWidget*>& followers) {
    std::vector<QWidget*> cards{lead};
    cards.insert(cards.end(), followers.begin(), followers.end());
    std::vector<double> weights(cards.size(), 1);
    weights[0] = 2;
    return new PerformanceCardRow(cards, weights);
}

} // namespace tarvello

#pragma once

#include "foundation/views/InsetRoundedView.h"
#include "foundation/views/PassivePanelButton.h"
#include "performance/sampling/PerformanceAlertEvaluator.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "performance/views/PerformanceDisplayPresentation.h"
#include "platform/ui/SymbolImage.h"
#include "platform/ui/TextLine.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

class PerformanceMonitor;
struct LineMetrics;
class PerformanceMonitorObserving;
class TarvelloLabel;
class SymbolView;

// The performance item of a bar: two or four live metrics in one or two monospaced columns, or
// the most severe alert in their place. A click runs the bar's action; a right click opens the
// system monitor. It asks the shared monitor only for what its visible metrics need, and only
// while observing. Main thread.
// No Q_OBJECT: it adds no signals, and the headers it needs are beyond moc's C++.
class PerformanceDisplayView final : public PassivePanelButton {
public:
    using DisplayLayout = PerformanceDisplayPresentation::DisplayLayout;

    // Reads the stored configuration and starts observing.
    explicit PerformanceDisplayView(QWidget* parent = nullptr);
    ~PerformanceDisplayView() override;

    void setObservingPerformance(bool observing);
    void applyConfiguration(const PerformanceBarConfiguration& configuration);
    double preferredWidth() const;
    void refreshAppearance();
    void performanceMonitorDidUpdate(PerformanceMonitor& monitor,
                                     const PerformanceSnapshot& snapshot);

    // Set by the bar: told of every width change of half a point or more.
    std::function<void(double)> preferredWidthDidChange;
    // Set by the host: brings the system monitor forward.
    std::function<void()> openActivityMonitor;
    // Set by the detail panel host while this widget's detail shows; it then calls
    // `refreshAppearance`.
    bool isDetailPresented = false;

    const PerformanceBarConfiguration& configuration() const { return configuration_; }
    const std::optional<PerformanceSnapshot>& latestSnapshot() const { return latestSnapshot_; }
    const std::vector<PerformanceAlert>& activeAlerts() const { return activeAlerts_; }
    const PerformanceAlertEvaluator& alertEvaluator() const { return alertEvaluator_; }
    bool isObservingPerformance() const { return observer_ != nullptr; }
    bool isHovered() const { return isHovered_; }
    const QString& metricText(int slot) const {
        return metricLines_.at(slot).attributedText().text;
    }
    bool isMetricShown(int slot) const { return metricShown_.at(slot); }
    SymbolView& alertIconView() const { return *alertIconView_; }
    TarvelloLabel& alertLabel() const { return *alertLabel_; }
    const InsetRoundedShape& highlight() const { return highlight_; }
    DisplayLayout displayLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PerformanceDisplayPresentation::TextWidth metricTextWidth() const;
    double preferredWidth(bool hasAlerts) const;
    enum class Repaint { later, now };
    // True when some label's text changed.
    bool applyMetricTexts(Repaint repaint = Repaint::later);
    void applyMetricVisibility();
    void applyAlertPresentation();
    static std::optional<platform::SymbolImage> alertSymbol(std::string_view name);
    void updateHighlight();
    void reportWidthChange(double before);
    void layOutContent();
    void setHovered(bool hovered);
    static void paintMetric(QPainter& painter, const platform::TextLine& line, const QRect& frame,
                            const LineMetrics& metrics);

    // The metric texts and the highlight are drawn here, not by child widgets: a new reading
    // then repaints the window under it once, with one painter, instead of once per label.
    platform::FontSpec metricFont_;
    std::vector<platform::TextLine> metricLines_;
    std::array<QRect, 4> metricFrames_{};
    std::array<bool, 4> metricShown_{};
    InsetRoundedShape highlight_;
    QRect highlightFrame_;
    SymbolView* alertIconView_ = nullptr;
    TarvelloLabel* alertLabel_ = nullptr;
    PerformanceAlertEvaluator alertEvaluator_;
    PerformanceBarConfiguration configuration_;
    std::optional<PerformanceSnapshot> latestSnapshot_;
    std::vector<PerformanceAlert> activeAlerts_;
    std::shared_ptr<PerformanceMonitorObserving> observer_;
    bool isHovered_ = false;
    // Widths of texts in the metric font, measured once: the sample texts are fixed.
    mutable std::map<std::string, double, std::less<>> metricTextWidths_;
};

} // namespace tarvello

#include "performance/views/PerformanceDisplayView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "foundation/views/LineMetrics.h"
#include "foundation/views/SymbolView.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceMonitor.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "performance/views/PerformanceMonitorForwarder.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QMouseEvent>

#include <cmath>

namespace tarvello {

namespace Presentation = PerformanceDisplayPresentation;

namespace {

constexpr double highlightCornerRadius = 8;
constexpr double alertSymbolPointSize = 12;

TarvelloLabel* makeLabel(platform::FontWeight weight, QWidget* parent) {
    auto* label = makeTarvelloLabel({}, platform::monospacedSystemFont(10, weight),
                                    TarvelloPalette::primaryTextColor(), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QRect pixelFrame(const QRectF& frame) {
    return frame.toRect();
}

// A label's colour is resolved when it is drawn: an unchanged one only needs the label drawn
// again, not its text laid out again.
void applyTextColor(TarvelloLabel& label, const platform::DynamicColor& color) {
    if (label.textColor() == color) {
        label.update();
        return;
    }
    label.setTextColor(color);
}

} // namespace

PerformanceDisplayView::PerformanceDisplayView(QWidget* parent) : PassivePanelButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setText({});
    setToolTip(Presentation::defaultToolTip);

    highlightView_ = new PerformanceInsetRoundedView(this);
    highlightView_->setCornerRadius(highlightCornerRadius);
    highlightView_->setStrokeInset(0);
    highlightView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (auto& label : metricLabels_) {
        label = makeLabel(platform::FontWeight::medium, this);
    }
    alertIconView_ = new SymbolView(this);
    alertIconView_->hide();
    alertLabel_ = makeLabel(platform::FontWeight::semibold, this);
    alertLabel_->hide();

    configuration_ = TarvelloSettings::performanceBarConfiguration();
    applyMetricTexts();
    applyAlertPresentation();
    setObservingPerformance(true);
}

PerformanceDisplayView::~PerformanceDisplayView() {
    // The bar may be going away too: a dying widget reports no width.
    preferredWidthDidChange = nullptr;
    setObservingPerformance(false);
}

void PerformanceDisplayView::setObservingPerformance(bool observing) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (observing == isObservingPerformance()) {
        return;
    }
    if (observing) {
        observer_ = std::make_shared<PerformanceMonitorForwarder<PerformanceDisplayView>>(*this);
        PerformanceMonitor::shared().addObserver(observer_, configuration_.samplingOptions());
        return;
    }
    PerformanceMonitor::shared().removeObserver(observer_.get());
    observer_.reset();
    latestSnapshot_.reset();
    applyMetricTexts();
    alertEvaluator_.reset();
    auto before = preferredWidth();
    activeAlerts_.clear();
    applyAlertPresentation();
    reportWidthChange(before);
    isHovered_ = false;
    updateHighlight();
    layOutContent();
}

void PerformanceDisplayView::applyConfiguration(const PerformanceBarConfiguration& configuration) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (configuration == configuration_) {
        applyMetricTexts();
        return;
    }
    auto before = preferredWidth();
    configuration_ = configuration;
    applyMetricTexts();
    applyMetricVisibility();
    reportWidthChange(before);
    if (observer_) {
        PerformanceMonitor::shared().addObserver(observer_, configuration_.samplingOptions());
    }
    layOutContent();
}

double PerformanceDisplayView::preferredWidth() const {
    return preferredWidth(!activeAlerts_.empty());
}

double PerformanceDisplayView::preferredWidth(bool hasAlerts) const {
    return Presentation::preferredWidth(configuration_, hasAlerts, metricTextWidth());
}

Presentation::TextWidth PerformanceDisplayView::metricTextWidth() const {
    return [this](std::string_view text) {
        auto found = metricTextWidths_.find(text);
        if (found == metricTextWidths_.end()) {
            auto width = platform::TextLine(
                             {QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                              metricLabels_[0]->fontSpec(),
                              {}})
                             .typographicWidth();
            found = metricTextWidths_.emplace(std::string(text), width).first;
        }
        return found->second;
    };
}

void PerformanceDisplayView::refreshAppearance() {
    for (auto* label : metricLabels_) {
        applyTextColor(*label, TarvelloPalette::primaryTextColor());
    }
    applyAlertPresentation();
}

void PerformanceDisplayView::performanceMonitorDidUpdate(PerformanceMonitor&,
                                                         const PerformanceSnapshot& snapshot) {
    latestSnapshot_ = snapshot;
    auto alerts = alertEvaluator_.evaluate(snapshot);
    if (alerts == activeAlerts_) {
        applyMetricTexts();
        return;
    }
    // A standing alert whose reading moves changes only the tooltip's details: the symbol,
    // title, width and layout stay.
    if (Presentation::haveSameLook(alerts, activeAlerts_)) {
        activeAlerts_ = std::move(alerts);
        applyMetricTexts();
        setToolTip(QString::fromStdString(Presentation::alertPresentation(activeAlerts_).toolTip));
        return;
    }
    auto before = preferredWidth();
    activeAlerts_ = std::move(alerts);
    applyMetricTexts();
    applyAlertPresentation();
    reportWidthChange(before);
    layOutContent();
}

bool PerformanceDisplayView::applyMetricTexts() {
    auto texts =
        Presentation::metricTexts(configuration_, latestSnapshot_ ? &*latestSnapshot_ : nullptr);
    bool changed = false;
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
        auto text = QString::fromStdString(texts[slot]);
        // Unchanged texts are left alone, so a steady reading repaints nothing.
        if (metricLabels_[slot]->text() != text) {
            metricLabels_[slot]->setText(text);
            changed = true;
        }
    }
    return changed;
}

void PerformanceDisplayView::applyMetricVisibility() {
    auto visible = Presentation::visibleMetricCount(configuration_.layout);
    for (int slot = 0; slot < 4; ++slot) {
        metricLabels_[static_cast<std::size_t>(slot)]->setVisible(activeAlerts_.empty() &&
                                                                  slot < visible);
    }
}

void PerformanceDisplayView::applyAlertPresentation() {
    auto presentation = Presentation::alertPresentation(activeAlerts_);
    applyMetricVisibility();
    alertIconView_->setVisible(presentation.showsAlert);
    alertLabel_->setVisible(presentation.showsAlert);
    alertLabel_->setText(QString::fromStdString(presentation.title));
    applyTextColor(*alertLabel_, TarvelloPalette::primaryTextColor());
    std::optional<platform::SymbolImage> symbol;
    if (presentation.showsAlert) {
        symbol = alertSymbol(presentation.symbolName);
        if (symbol) {
            symbol->setAccessibilityDescription(presentation.title);
        }
    }
    alertIconView_->setSymbol(std::move(symbol));
    alertIconView_->setTint(presentation.symbolTint);
    setToolTip(QString::fromStdString(presentation.toolTip));
    updateHighlight();
}

// An alert that comes and goes with a reading near its threshold would otherwise build its
// symbol's outline anew each time it shows, and each display's bar would build its own. Kept by
// name for the process (main thread); an absent symbol is kept absent.
std::optional<platform::SymbolImage> PerformanceDisplayView::alertSymbol(std::string_view name) {
    static std::map<std::string, std::optional<platform::SymbolImage>, std::less<>> symbols;
    auto found = symbols.find(name);
    if (found == symbols.end()) {
        found = symbols
                    .emplace(std::string(name),
                             platform::SymbolImage::named(name, alertSymbolPointSize,
                                                          platform::FontWeight::bold))
                    .first;
    }
    return found->second;
}

void PerformanceDisplayView::updateHighlight() {
    auto colors = Presentation::highlightColors(activeAlerts_, isHovered_, isDetailPresented,
                                                platform::widgetAppearance(*this),
                                                TarvelloSettings::resolvedAppearance());
    highlightView_->setFillColor(colors.fill);
    highlightView_->setStrokeColor(colors.border);
}

void PerformanceDisplayView::reportWidthChange(double before) {
    auto after = preferredWidth();
    if (Presentation::isReportableWidthChange(before, after) && preferredWidthDidChange) {
        preferredWidthDidChange(after);
    }
}

PerformanceDisplayView::DisplayLayout PerformanceDisplayView::displayLayout() const {
    auto measure = metricTextWidth();
    Presentation::DisplayLayoutInput input;
    input.bounds = QSizeF(size());
    input.layout = configuration_.layout;
    input.leftColumnWidth = Presentation::leftColumnWidth(configuration_, measure);
    if (configuration_.layout == PerformanceBarLayout::twoColumns || !activeAlerts_.empty()) {
        input.rightColumnWidth = Presentation::rightColumnWidth(configuration_, measure);
    }
    if (!activeAlerts_.empty()) {
        input.alertKind = activeAlerts_.front().kind;
    }
    if (!alertLabel_->text().isEmpty()) {
        input.alertTextSize =
            QSizeF(alertLabel_->textWidth(), lineMetrics(alertLabel_->fontSpec()).height());
    }
    return Presentation::makeDisplayLayout(input);
}

void PerformanceDisplayView::layOutContent() {
    auto layout = displayLayout();
    highlightView_->setGeometry(pixelFrame(layout.highlightFrame));
    for (std::size_t slot = 0; slot < metricLabels_.size(); ++slot) {
        metricLabels_[slot]->setGeometry(pixelFrame(layout.metricFrames[slot]));
    }
    alertIconView_->setGeometry(pixelFrame(layout.alertIconFrame));
    alertLabel_->setGeometry(pixelFrame(layout.alertTextFrame));
}

void PerformanceDisplayView::setHovered(bool hovered) {
    isHovered_ = hovered;
    updateHighlight();
}

void PerformanceDisplayView::paintEvent(QPaintEvent*) {
    // The highlight and the labels draw everything.
}

void PerformanceDisplayView::resizeEvent(QResizeEvent* event) {
    PassivePanelButton::resizeEvent(event);
    layOutContent();
}

void PerformanceDisplayView::enterEvent(QEnterEvent* event) {
    PassivePanelButton::enterEvent(event);
    setHovered(true);
}

void PerformanceDisplayView::leaveEvent(QEvent* event) {
    PassivePanelButton::leaveEvent(event);
    setHovered(false);
}

void PerformanceDisplayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (openActivityMonitor) {
            openActivityMonitor();
        }
        return;
    }
    PassivePanelButton::mousePressEvent(event);
}

void PerformanceDisplayView::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange) {
        refreshAppearance();
    }
    PassivePanelButton::changeEvent(event);
}

} // namespace tarvello

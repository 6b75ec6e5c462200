#include "performance/views/PerformanceDisplayView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "foundation/views/LineMetrics.h"
#include "foundation/views/SymbolView.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceMonitor.h"
#include "performance/views/PerformanceMonitorForwarder.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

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

bool showsColor(const std::optional<platform::RGBAColor>& color) {
    return color && color->alpha > 0;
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

PerformanceDisplayView::PerformanceDisplayView(QWidget* parent)
    : PassivePanelButton(parent),
      metricFont_(platform::monospacedSystemFont(10, platform::FontWeight::medium)),
      metricLines_(4, platform::TextLine({{}, metricFont_, TarvelloPalette::primaryTextColor()})) {
    setCursor(Qt::PointingHandCursor);
    setText({});
    setToolTip(Presentation::defaultToolTip);

    highlight_.cornerRadius = highlightCornerRadius;
    highlight_.strokeInset = 0;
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
                              metricFont_,
                              {}})
                             .typographicWidth();
            found = metricTextWidths_.emplace(std::string(text), width).first;
        }
        return found->second;
    };
}

void PerformanceDisplayView::refreshAppearance() {
    // Colours are resolved when drawn: an unchanged one needs no new layout, only a repaint.
    const auto& color = TarvelloPalette::primaryTextColor();
    for (auto& line : metricLines_) {
        if (line.attributedText().color != color) {
            auto text = line.attributedText();
            text.color = color;
            line = platform::TextLine(std::move(text));
        }
    }
    update();
    applyAlertPresentation();
}

void PerformanceDisplayView::performanceMonitorDidUpdate(PerformanceMonitor&,
                                                         const PerformanceSnapshot& snapshot) {
    latestSnapshot_ = snapshot;
    auto alerts = alertEvaluator_.evaluate(snapshot);
    if (alerts == activeAlerts_) {
        applyMetricTexts(Repaint::now);
        return;
    }
    // A standing alert whose reading moves changes only the tooltip's details: the symbol,
    // title, width and layout stay.
    if (Presentation::haveSameLook(alerts, activeAlerts_)) {
        activeAlerts_ = std::move(alerts);
        applyMetricTexts(Repaint::now);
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

bool PerformanceDisplayView::applyMetricTexts(Repaint repaint) {
    auto texts =
        Presentation::metricTexts(configuration_, latestSnapshot_ ? &*latestSnapshot_ : nullptr);
    bool changed = false;
    QRegion moved;
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
        const auto& text = texts[slot];
        auto& line = metricLines_[slot];
        // Unchanged texts are left alone, so a steady reading repaints nothing; the comparison
        // reads the new text where it is.
        if (QAnyStringView::equal(line.attributedText().text, QUtf8StringView(text))) {
            continue;
        }
        // A reading that moves keeps its line's glyphs with other digits.
        line = line.withText(QString::fromStdString(text));
        if (metricShown_[slot]) {
            moved += metricFrames_[slot];
        }
        changed = true;
    }
    if (moved.isEmpty()) {
        return changed;
    }
    // The readings that moved are repainted together, once. A sample paints them in its own
    // turn of the event loop: marked for later, each sample would wake the GUI thread twice.
    // Whatever else of the window is marked then is painted with them.
    if (repaint == Repaint::now) {
        this->repaint(moved);
    } else {
        update(moved);
    }
    return changed;
}

void PerformanceDisplayView::applyMetricVisibility() {
    auto visible = Presentation::visibleMetricCount(configuration_.layout);
    for (std::size_t slot = 0; slot < metricShown_.size(); ++slot) {
        auto shown = activeAlerts_.empty() && static_cast<int>(slot) < visible;
        if (metricShown_[slot] != shown) {
            metricShown_[slot] = shown;
            update(metricFrames_[slot]);
        }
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
    auto highlight = highlight_;
    highlight.fillColor = colors.fill;
    highlight.strokeColor = colors.border;
    if (highlight != highlight_) {
        highlight_ = highlight;
        update(highlightFrame_);
    }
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
    std::array<QRect, 4> metricFrames;
    for (std::size_t slot = 0; slot < metricFrames.size(); ++slot) {
        metricFrames[slot] = pixelFrame(layout.metricFrames[slot]);
    }
    auto highlightFrame = pixelFrame(layout.highlightFrame);
    if (metricFrames != metricFrames_ || highlightFrame != highlightFrame_) {
        metricFrames_ = metricFrames;
        highlightFrame_ = highlightFrame;
        update();
    }
    alertIconView_->setGeometry(pixelFrame(layout.alertIconFrame));
    alertLabel_->setGeometry(pixelFrame(layout.alertTextFrame));
}

void PerformanceDisplayView::setHovered(bool hovered) {
    isHovered_ = hovered;
    updateHighlight();
}

void PerformanceDisplayView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!highlightFrame_.isEmpty() &&
        (showsColor(highlight_.fillColor) || showsColor(highlight_.strokeColor))) {
        paintInsetRoundedShape(painter, QRectF(highlightFrame_), highlight_);
    }
    auto metrics = lineMetrics(metricFont_);
    // Against the region, not its bounding box: two readings that changed in opposite corners
    // leave the lines between them undrawn.
    const auto& region = event->region();
    platform::performAsCurrentDrawingAppearance(platform::widgetAppearance(*this), [&] {
        for (std::size_t slot = 0; slot < metricLines_.size(); ++slot) {
            const auto& frame = metricFrames_[slot];
            if (metricShown_[slot] && !frame.isEmpty() && region.intersects(frame)) {
                paintMetric(painter, metricLines_[slot], frame, metrics);
            }
        }
    });
}

// Left-aligned and centred on its row, cut at the tail when its column is too narrow.
void PerformanceDisplayView::paintMetric(QPainter& painter, const platform::TextLine& line,
                                         const QRect& frame, const LineMetrics& metrics) {
    std::optional<platform::TextLine> cut;
    auto shown = tailTruncatedText(line, frame.width());
    if (shown != line.attributedText().text) {
        auto attributed = line.attributedText();
        attributed.text = std::move(shown);
        cut.emplace(std::move(attributed));
    }
    auto baseline = (frame.height() - metrics.height()) / 2 + metrics.ascent;
    painter.setClipRect(frame);
    (cut ? *cut : line).draw(painter, QPointF(frame.left(), frame.top() + baseline));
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

#include "performance/views/PerformanceGraphCardView.h"

#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceGraphView.h"
#include "performance/views/PerformancePalette.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr double annotationTop = 2;
constexpr double annotationLeadingRoom = 8;
constexpr int requiredPriority = 1000;

TarvelloLabel* makeValueLabel(const QString& text, const platform::DynamicColor& color) {
    auto* label = makeTarvelloLabel(
        text, platform::monospacedDigitSystemFont(11, FontWeight::semibold), color);
    label->setHorizontalHugging(requiredPriority);
    label->setHorizontalCompressionResistance(requiredPriority);
    return label;
}

} // namespace

QRectF performanceGraphAnnotationFrame(const QSizeF& graph, const QSizeF& annotation) {
    auto width =
        std::clamp(annotation.width(), 0.0, std::max(graph.width() - annotationLeadingRoom, 0.0));
    return QRectF(graph.width() - width, annotationTop, width, annotation.height());
}

PerformanceGraphCardView::PerformanceGraphCardView(const QString& title,
                                                   platform::DynamicColor primaryColor,
                                                   platform::DynamicColor secondaryColor,
                                                   platform::DynamicColor tertiaryColor,
                                                   QWidget* leadingAccessoryView, bool showsTitle,
                                                   QWidget* parent)
    : PerformanceInsetRoundedView(parent),
      titleLabel_(makeTarvelloLabel({}, platform::systemFont(11, FontWeight::semibold),
                                    Palette::performanceLabelColor())),
      valueLabel_(makeValueLabel(QStringLiteral("--"), primaryColor)),
      secondaryValueLabel_(makeValueLabel({}, secondaryColor)),
      tertiaryValueLabel_(makeValueLabel({}, tertiaryColor)),
      annotationLabel_(
          makeTarvelloLabel({}, platform::monospacedDigitSystemFont(10, FontWeight::medium),
                            Palette::performanceTertiaryLabelColor())),
      graphView_(new PerformanceGraphView(primaryColor, secondaryColor, tertiaryColor)),
      leadingAccessoryView_(leadingAccessoryView), showsTitle_(showsTitle),
      header_(new QHBoxLayout) {
    setCornerRadius(14);
    setStrokeInset(1);
    applyPerformanceCardAppearance(*this);
    titleLabel_->setText(title);

    header_->setSpacing(8);
    if (leadingAccessoryView_) {
        header_->addWidget(leadingAccessoryView_, 0, Qt::AlignVCenter);
    }
    if (showsTitle_) {
        header_->addWidget(titleLabel_, 0, Qt::AlignVCenter);
    } else {
        titleLabel_->setParent(this);
        titleLabel_->hide();
    }
    header_->addStretch(1);
    for (auto* label : {valueLabel_, secondaryValueLabel_, tertiaryValueLabel_}) {
        header_->addWidget(label, 0, Qt::AlignVCenter);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    column->addLayout(header_);
    column->addWidget(graphView_, 1);

    annotationLabel_->setParent(graphView_);
    annotationLabel_->setAlignment(Qt::AlignRight);
    graphView_->installEventFilter(this);
    placeAnnotation();
}

std::vector<QWidget*> PerformanceGraphCardView::headerViews() const {
    std::vector<QWidget*> views;
    for (int i = 0; i < header_->count(); ++i) {
        views.push_back(header_->itemAt(i)->widget());
    }
    return views;
}

void PerformanceGraphCardView::placeAnnotation() {
    auto frame = performanceGraphAnnotationFrame(QSizeF(graphView_->size()),
                                                 QSizeF(annotationLabel_->sizeHint()));
    annotationLabel_->setGeometry(frame.toAlignedRect());
}

bool PerformanceGraphCardView::eventFilter(QObject* watched, QEvent* event) {
    // The graph has no layout: its size and the annotation's text place the annotation.
    if (watched == graphView_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        placeAnnotation();
    }
    return PerformanceInsetRoundedView::eventFilter(watched, event);
}

void PerformanceGraphCardView::refreshAppearance() {
    applyPerformanceCardAppearance(*this);
    if (auto* accessory = dynamic_cast<PerformanceAppearanceRefreshable*>(leadingAccessoryView_)) {
        accessory->refreshAppearance();
    }
    graphView_->update();
    update();
}

} // namespace tarvello

#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceInsetRoundedView.h"

#include <QRectF>
#include <QString>

class QHBoxLayout;

namespace tarvello {

class PerformanceGraphView;
class TarvelloLabel;

// One history graph on a performance page: a header of an optional accessory, the title and up
// to three values in their series' colours at the right, the graph below, and an annotation in
// the graph's top-right corner. The pages write the texts (hiding the ones they do not use) and
// fill the graph.
class PerformanceGraphCardView final : public PerformanceInsetRoundedView,
                                       public PerformanceAppearanceRefreshable {
    Q_OBJECT

public:
    // The header is fixed here: a title set later with `showsTitle` false is never shown.
    PerformanceGraphCardView(const QString& title, platform::DynamicColor primaryColor,
                             platform::DynamicColor secondaryColor,
                             platform::DynamicColor tertiaryColor,
                             QWidget* leadingAccessoryView = nullptr, bool showsTitle = true,
                             QWidget* parent = nullptr);

    TarvelloLabel& titleLabel() const { return *titleLabel_; }
    TarvelloLabel& valueLabel() const { return *valueLabel_; }
    TarvelloLabel& secondaryValueLabel() const { return *secondaryValueLabel_; }
    TarvelloLabel& tertiaryValueLabel() const { return *tertiaryValueLabel_; }
    TarvelloLabel& annotationLabel() const { return *annotationLabel_; }
    PerformanceGraphView& graphView() const { return *graphView_; }
    QWidget* leadingAccessoryView() const { return leadingAccessoryView_; }
    bool showsTitle() const { return showsTitle_; }
    // The header's views, leading to trailing; the spacer stands as none.
    std::vector<QWidget*> headerViews() const;

    void refreshAppearance() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAnnotation();

    TarvelloLabel* titleLabel_;
    TarvelloLabel* valueLabel_;
    TarvelloLabel* secondaryValueLabel_;
    TarvelloLabel* tertiaryValueLabel_;
    TarvelloLabel* annotationLabel_;
    PerformanceGraphView* graphView_;
    QWidget* leadingAccessoryView_;
    bool showsTitle_;
    QHBoxLayout* header_;
};

// Where the annotation stands in the graph (y down): 2 points below its top, flush with its
// trailing edge, its natural width but never reaching left of the leading edge + 8.
QRectF performanceGraphAnnotationFrame(const QSizeF& graph, const QSizeF& annotation);

} // namespace tarvello

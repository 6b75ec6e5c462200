#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "platform/ui/Fonts.h"

#include <QPointF>
#include <QString>

#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tarvello {

class TarvelloLabel;

// A card of a header over a scrolling stack of rows 3 points apart: the process, temperature
// sensor and Bluetooth device lists. Rows are replaced on every update while the user's scroll
// position stays where it was, within what the new rows allow; only the user's scrolling moves
// the stored position.
class PerformanceScrollingListView : public PerformanceInsetRoundedView,
                                     public PerformanceAppearanceRefreshable {
public:
    QPointF storedScrollOrigin() const { return storedScrollOrigin_; }
    QScrollArea& scrollView() const { return *scrollView_; }
    QWidget& rowStack() const { return *rowStack_; }
    QWidget& headerView() const { return *headerView_; }
    std::vector<QWidget*> rows() const;
    void refreshAppearance() override;

protected:
    explicit PerformanceScrollingListView(QWidget* parent = nullptr);

    // Replaces every row with `rows` (parented here), keeping the scroll position unless
    // `resetScroll`; returns the origin it applied. Rows shown before and listed again stay.
    QPointF replaceRows(const std::vector<QWidget*>& rows, bool resetScroll);
    // A row of `height` holding `text` centred, 10 points in from each side.
    static QWidget* makeEmptyRow(const QString& text, int height,
                                 platform::FontWeight weight = platform::FontWeight::medium);
    void setHeaderHeight(double height);
    // The header's title, and a column's heading, in the lists' one style.
    TarvelloLabel* makeTitleHeading(const QString& text);
    TarvelloLabel* makeColumnHeading(const QString& text, Qt::Alignment alignment);
    // The header's views take their places in its new size.
    virtual void layOutHeader() {}

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF restoreListScrollOffset(double savedOffset);
    void handleScrollChange();
    void fitRowStackWidth();

    QWidget* headerView_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    QWidget* rowStack_ = nullptr;
    QVBoxLayout* rowLayout_ = nullptr;
    double headerHeight_ = 16;
    QPointF storedScrollOrigin_;
    bool isApplyingRows_ = false;
};

} // namespace tarvello

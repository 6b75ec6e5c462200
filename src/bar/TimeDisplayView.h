#pragma once

#include "bar/PanelButtons.h"
#include "foundation/TarvelloClockDisplayMode.h"
#include "platform/core/Date.h"
#include "platform/core/WorkItem.h"

#include <QString>

namespace tarvello {

// The bar's clock: "HH:mm" or a small drawn clock face, changing exactly at each whole minute
// through a one-shot main-queue timer that re-arms itself; demo mode stands at the demo date.
// Highlighted while the pointer is over it or its detail is shown. Main thread.
class TimeDisplayView final : public PassivePanelButton {
    Q_OBJECT

public:
    static constexpr double digitalHighlightWidth = 76;
    static constexpr double analogHighlightWidth = 32;
    static constexpr double highlightHeight = 32;
    static constexpr double analogIconSide = 23;

    explicit TimeDisplayView(QWidget* parent = nullptr);
    ~TimeDisplayView() override;

    bool isClockEnabled() const { return isClockEnabled_; }
    void setClockEnabled(bool enabled);
    TarvelloClockDisplayMode clockDisplayMode() const { return clockDisplayMode_; }
    void setClockDisplayMode(TarvelloClockDisplayMode mode);
    bool isDetailPresented() const { return isDetailPresented_; }
    void setDetailPresented(bool presented);

    // What shows now: the label's text (empty while off), the drawn clock's date.
    const QString& timeText() const { return timeText_; }
    bool showsTimeLabel() const { return clockDisplayMode_ == TarvelloClockDisplayMode::digital; }
    platform::Date displayedDate() const { return displayedDate_; }
    double highlightWidth() const;
    bool isHighlighted() const { return isHovered_ || isDetailPresented_; }

    void updateTime();
    void updateAndScheduleTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void cancelTimer();
    void drawAnalogClock(QPainter& painter, const QRectF& bounds) const;

    bool isHovered_ = false;
    bool isClockEnabled_ = true;
    bool isDetailPresented_ = false;
    TarvelloClockDisplayMode clockDisplayMode_;
    QString timeText_;
    platform::Date displayedDate_;
    platform::WorkItemPtr timer_;
};

} // namespace tarvello

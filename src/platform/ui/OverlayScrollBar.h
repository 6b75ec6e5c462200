#pragma once

#include <QScrollBar>

#include <cstdint>

class QAbstractScrollArea;

namespace tarvello::platform {

// A vertical bar that takes no room from what it scrolls: a thin bar over the right edge of a
// scroll area, shown while the content scrolls or the pointer rests on the bar and hidden a
// moment later. The area's own vertical bar stays off and keeps the range and value; this one
// follows it both ways. Main thread.
class OverlayScrollBar final : public QScrollBar {
public:
    static constexpr int thickness = 8;
    static constexpr int edgeInset = 2;
    static constexpr double hideDelay = 1.0;

    // Made as a child of `area`, which owns it.
    static OverlayScrollBar& install(QAbstractScrollArea& area);

    // Whether there is anything to scroll and it is showing now.
    bool isShowing() const { return isShowing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    explicit OverlayScrollBar(QAbstractScrollArea& area);
    void follow(QScrollBar& source);
    void placeOverArea();
    void showForAMoment();
    void updateShown(bool shown);

    QAbstractScrollArea& area_;
    std::uint64_t hideGeneration_ = 0;
    bool isShowing_ = false;
};

} // namespace tarvello::platform

#pragma once

#include "platform/desktop/ScrollInput.h"

#include <QTimer>

#include <functional>

class QWheelEvent;

namespace tarvello::platform {

// One Qt wheel event as a scroll event: line wheels in notches (120 eighths of a degree make
// one), trackpads in points, Qt's scroll phases and its inversion flag. Qt's momentum updates
// become a momentum phase.
ScrollInput scrollInputFromQt(const QWheelEvent& event);

// Qt's wheel events of one view as the desktop's gestures. Qt reports no cancelled phase, ends a
// momentum with a plain end, and on X11 reports trackpad gestures without phases: those get
// began, changed and, after a pause of the fingers, an ended event without movement. Main
// thread.
class ScrollInputTranslator final {
public:
    static constexpr int gesturePauseMilliseconds = 120;
    using Delivery = std::function<void(const ScrollInput&)>;

    explicit ScrollInputTranslator(Delivery deliver);
    ScrollInputTranslator(const ScrollInputTranslator&) = delete;
    ScrollInputTranslator& operator=(const ScrollInputTranslator&) = delete;

    void handle(const QWheelEvent& event);
    // Ends a gesture that reported no phases now rather than after the pause.
    void finishPendingGesture();
    bool hasPendingGesture() const { return isInUnphasedGesture_; }

private:
    Delivery deliver_;
    QTimer pause_;
    bool isInMomentum_ = false;
    bool isInUnphasedGesture_ = false;
    ScrollInput last_;
};

} // namespace tarvello::platform

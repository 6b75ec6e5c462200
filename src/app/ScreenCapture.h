#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace tarvello {

struct ScreenshotWriter;

// On a display nobody looks at (Xvfb), writes what every screen shows to "screen-<n>.png" in a
// folder, every few seconds, so a person can still see the program. Each file holds the latest
// picture of its screen, written only when the screen changed since the last one written (an
// idle program then costs a grab and a hash per tick, not a PNG), and every screen is written at
// the two ticks that follow a logged line, so a picture always follows what the log tells, even
// where the change is on no screen's picture; a failed write is skipped and tried again at the
// next tick. The main thread only grabs the screens: comparing, encoding and writing run on a
// queue of their own.
class ScreenCapture final : public QObject {
public:
    ScreenCapture(QString folder, int intervalMilliseconds, QObject* parent = nullptr);

    // Grabs every screen now and hands the pictures to the queue, which writes those that
    // changed, or every screen when a line was logged since the capture before the last one;
    // `written`, when given, hears on the main queue how many pictures it wrote. A capture while
    // the one before is still being written is left out, so that a slow disk never piles up
    // pictures: answers whether this one was taken.
    bool captureNow(std::function<void(int written)> written = {});

private:
    QTimer timer_;
    std::shared_ptr<ScreenshotWriter> writer_;
    // The log's line count at the last two captures, the older first.
    std::array<std::uint64_t, 2> linesAtCaptures_;
};

} // namespace tarvello

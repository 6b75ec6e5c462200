#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// On a display nobody looks at (Xvfb), writes what every screen shows to "screen-<n>.png" in a
// folder, every few seconds, so a person can still see the program. Each file holds the latest
// picture of its screen, written only when the screen changed since the last one written (an
// idle program then costs a grab and a hash per tick, not a PNG), and every screen is written at
// the two ticks that follow a logged line, so a picture always follows what the log tells, even
// where the change is on no screen's picture; a failed write is skipped and tried again at the
// next tick.
class ScreenCapture final : public QObject {
public:
    ScreenCapture(QString folder, int intervalMilliseconds, QObject* parent = nullptr);

    // Writes every screen that changed now, or every screen when a line was logged since the
    // capture before the last one. Returns how many pictures were written.
    int captureNow();

private:
    QString folder_;
    QTimer timer_;
    // Of the picture last written, per screen.
    std::vector<std::optional<std::size_t>> writtenHashes_;
    // The log's line count at the last two captures, the older first.
    std::array<std::uint64_t, 2> linesAtCaptures_;
};

} // namespace tarvello

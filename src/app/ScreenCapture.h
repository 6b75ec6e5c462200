#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace tarvello {

// On a display nobody looks at (Xvfb), writes what every screen shows to "screen-<n>.png" in a
// folder, every few seconds, so a person can still see the program. Each file holds the latest
// picture of its screen; a failed write is skipped and tried again at the next tick.
class ScreenCapture final : public QObject {
public:
    ScreenCapture(QString folder, int intervalMilliseconds, QObject* parent = nullptr);

    // Writes every screen now. Returns how many pictures were written.
    int captureNow();

private:
    QString folder_;
    QTimer timer_;
};

} // namespace tarvello

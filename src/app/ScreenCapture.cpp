#include "app/ScreenCapture.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>

namespace tarvello {

ScreenCapture::ScreenCapture(QString folder, int intervalMilliseconds, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    QDir().mkpath(folder_);
    timer_.setInterval(intervalMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { captureNow(); });
    timer_.start();
    // A first picture soon after start, once the first windows had a turn to draw.
    QTimer::singleShot(1000, this, [this] { captureNow(); });
}

int ScreenCapture::captureNow() {
    int written = 0;
    const auto screens = QGuiApplication::screens();
    for (int index = 0; index < screens.size(); ++index) {
        QPixmap picture = screens[index]->grabWindow(0);
        if (picture.isNull()) {
            continue;
        }
        // Written beside and renamed, so a viewer never opens half a file.
        QSaveFile file(QDir(folder_).filePath(QStringLiteral("screen-%1.png").arg(index + 1)));
        if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit()) {
            ++written;
        }
    }
    return written;
}

} // namespace tarvello

#include "app/ScreenCapture.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSaveFile>
#include <QScreen>
#include <QWindow>

namespace tarvello {

namespace {

// The offscreen toolkit composes a screen's picture from its windows but leaves what none of
// them covers as it found the memory; there the picture is made black, as on a real display.
QImage screenPicture(QScreen& screen) {
    QImage picture = screen.grabWindow(0).toImage();
    if (picture.isNull() || QGuiApplication::platformName() != QLatin1String("offscreen")) {
        return picture;
    }
    const QRect bounds = screen.geometry();
    QRegion uncovered(bounds);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->isExposed() && window->type() != Qt::Desktop) {
            uncovered -= window->geometry();
        }
    }
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : uncovered.translated(-bounds.topLeft())) {
        painter.fillRect(rect, Qt::black);
    }
    return picture;
}

} // namespace

ScreenCapture::ScreenCapture(QString folder, int intervalMilliseconds, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), linesAtCaptures_{platform::Log::linesWritten(),
                                                                    platform::Log::linesWritten()} {
    QDir().mkpath(folder_);
    timer_.setInterval(intervalMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { captureNow(); });
    timer_.start();
    // A first picture soon after start, once the first windows had a turn to draw.
    QTimer::singleShot(1000, this, [this] { captureNow(); });
}

int ScreenCapture::captureNow() {
    // The capture right after a logged line may run before the program drew what it tells, so
    // the one after that writes every screen too.
    const std::uint64_t lines = platform::Log::linesWritten();
    const bool loggedSince = lines != linesAtCaptures_[0];
    linesAtCaptures_ = {linesAtCaptures_[1], lines};
    int written = 0;
    const auto screens = QGuiApplication::screens();
    writtenHashes_.resize(static_cast<std::size_t>(screens.size()));
    for (int index = 0; index < screens.size(); ++index) {
        const QImage picture = screenPicture(*screens[index]);
        if (picture.isNull()) {
            continue;
        }
        // The size is hashed too: a screen resized to the same bytes is still a new picture.
        const std::size_t hash =
            qHashMulti(0, picture.width(), picture.height(),
                       qHashBits(picture.constBits(), static_cast<size_t>(picture.sizeInBytes())));
        auto& writtenHash = writtenHashes_[static_cast<std::size_t>(index)];
        if (hash == writtenHash && !loggedSince) {
            continue;
        }
        // Written beside and renamed, so a viewer never opens half a file.
        QSaveFile file(QDir(folder_).filePath(QStringLiteral("screen-%1.png").arg(index + 1)));
        if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit()) {
            writtenHash = hash;
            ++written;
        }
    }
    return written;
}

} // namespace tarvello

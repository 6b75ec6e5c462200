#include "app/ScreenCapture.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/NamedSingleShot.h"
#include "platform/x11/X11RootPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QSaveFile>
#include <QScreen>
#include <QWindow>

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tarvello {

// What the queue keeps between captures. Its hashes are the queue's alone.
struct ScreenshotWriter {
    QString folder;
    std::atomic<bool> busy{false};
    // Of the picture last written, per screen.
    std::vector<std::optional<std::size_t>> writtenHashes;
};

namespace {

const platform::DispatchQueue& writingQueue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.screenshot-writing",
                                               platform::DispatchQueue::Kind::serial,
                                               platform::QualityOfService::utility);
    return queue;
}

// A screen's picture as grabbed, and what of it no window covers.
struct Grab {
    QImage picture;
    QRegion uncovered;
};

// The offscreen toolkit composes a screen's picture from its windows but leaves what none of
// them covers as it found the memory; there the picture is made black, as on a real display.
// Only the grab and the windows' places are read here, on the main thread.
Grab grabScreen(QScreen& screen) {
    Grab grab{screen.grabWindow(0).toImage(), {}};
    if (grab.picture.isNull() || QGuiApplication::platformName() != QLatin1String("offscreen")) {
        return grab;
    }
    const QRect bounds = screen.geometry();
    QRegion uncovered(bounds);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->isExposed() && window->type() != Qt::Desktop) {
            uncovered -= window->geometry();
        }
    }
    grab.uncovered = uncovered.translated(-bounds.topLeft());
    return grab;
}

// On an X display the server's root holds every screen: read on the queue over a connection of
// its own, it costs the main thread nothing, however busy the server.
std::vector<Grab> screensOfTheRoot(const std::vector<QRect>& places) {
    std::vector<Grab> grabs(places.size());
    const QByteArray display = qgetenv("DISPLAY");
    auto root = platform::rootPictureOf(display.toStdString());
    if (!root) {
        return grabs;
    }
    const QImage whole(reinterpret_cast<const uchar*>(root->pixels.data()), root->pixelWidth,
                       root->pixelHeight, qsizetype(root->pixelWidth) * 4, QImage::Format_ARGB32);
    for (std::size_t index = 0; index < places.size(); ++index) {
        grabs[index].picture = whole.copy(places[index]);
    }
    return grabs;
}

// A server of several X screens gives each its own root, which the primary's picture does not
// hold: such screens are grabbed through the toolkit as elsewhere.
bool oneRootHoldsAll(const QScreen& primary) {
    return primary.virtualSiblings().size() == QGuiApplication::screens().size();
}

void blackenUncovered(Grab& grab) {
    if (grab.uncovered.isEmpty()) {
        return;
    }
    QPainter painter(&grab.picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : grab.uncovered) {
        painter.fillRect(rect, Qt::black);
    }
}

// On the queue: writes the pictures that changed, or all of them; answers how many it wrote.
int writeChanged(ScreenshotWriter& writer, std::vector<Grab> grabs, bool everyScreen) {
    int written = 0;
    writer.writtenHashes.resize(grabs.size());
    for (std::size_t index = 0; index < grabs.size(); ++index) {
        Grab& grab = grabs[index];
        if (grab.picture.isNull()) {
            continue;
        }
        blackenUncovered(grab);
        const QImage& picture = grab.picture;
        // The size is hashed too: a screen resized to the same bytes is still a new picture.
        const std::size_t hash =
            qHashMulti(0, picture.width(), picture.height(),
                       qHashBits(picture.constBits(), static_cast<size_t>(picture.sizeInBytes())));
        auto& writtenHash = writer.writtenHashes[index];
        if (hash == writtenHash && !everyScreen) {
            continue;
        }
        // Written beside and renamed, so a viewer never opens half a file.
        QSaveFile file(
            QDir(writer.folder).filePath(QStringLiteral("screen-%1.png").arg(index + 1)));
        if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit()) {
            writtenHash = hash;
            ++written;
        }
    }
    return written;
}

} // namespace

ScreenCapture::ScreenCapture(QString folder, int intervalMilliseconds, QObject* parent)
    : QObject(parent), writer_(std::make_shared<ScreenshotWriter>()),
      linesAtCaptures_{platform::Log::linesWritten(), platform::Log::linesWritten()} {
    writer_->folder = std::move(folder);
    QDir().mkpath(writer_->folder);
    timer_.setInterval(intervalMilliseconds);
    platform::onTimeout(timer_, this, [this] { captureNow(); });
    timer_.start();
    // A first picture soon after start, once the first windows had a turn to draw.
    platform::singleShot(1000, this, [this] { captureNow(); });
}

bool ScreenCapture::captureNow(std::function<void(int written)> written) {
    if (writer_->busy.exchange(true)) {
        return false;
    }
    // The capture right after a logged line may run before the program drew what it tells, so
    // the one after that writes every screen too.
    const std::uint64_t lines = platform::Log::linesWritten();
    const bool loggedSince = lines != linesAtCaptures_[0];
    linesAtCaptures_ = {linesAtCaptures_[1], lines};
    std::vector<Grab> grabs;
    std::vector<QRect> places;
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb") &&
                     QGuiApplication::primaryScreen() &&
                     oneRootHoldsAll(*QGuiApplication::primaryScreen());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (onX) {
            const qreal scale = screen->devicePixelRatio();
            const QRect place = screen->geometry();
            places.emplace_back(
                QPoint(qRound(place.x() * scale), qRound(place.y() * scale)),
                QSize(qRound(place.width() * scale), qRound(place.height() * scale)));
        } else {
            grabs.push_back(grabScreen(*screen));
        }
    }
    writingQueue().async([writer = writer_, grabs = std::move(grabs), places = std::move(places),
                          loggedSince, written = std::move(written)]() mutable {
        if (!places.empty()) {
            grabs = screensOfTheRoot(places);
        }
        const int count = writeChanged(*writer, std::move(grabs), loggedSince);
        writer->busy.store(false);
        if (written) {
            platform::MainQueue::async([written = std::move(written), count] { written(count); });
        }
    });
    return true;
}

} // namespace tarvello

#include "platform/ui/QtPasteboard.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/MimePasteboardItems.h"
#include "platform/ui/X11ClipboardRead.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <xcb/xfixes.h>

#include <string>
#include <thread>

namespace tarvello::platform {

namespace {

void logDroppedOffer(const std::string& mimeType, std::int64_t size) {
    Log::component("Pasteboard", "dropped the " + mimeType + " offer of " + std::to_string(size) +
                                     " bytes: at most " +
                                     std::to_string(maximumMimeOfferBytes(mimeType)) + " are read");
}

std::optional<std::string> firstOffered(const QStringList& formats,
                                        const std::vector<std::string>& choice) {
    for (const auto& mimeType : choice) {
        if (formats.contains(QString::fromStdString(mimeType))) {
            return mimeType;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<PasteboardItem> pasteboardItemsFromMimeData(const QMimeData& data) {
    std::vector<MimeRepresentation> offered;
    auto formats = data.formats();
    for (const auto& choice : pasteboardMimeTypeChoices()) {
        auto mimeType = firstOffered(formats, choice);
        if (!mimeType) {
            continue;
        }
        auto limit = maximumMimeOfferBytes(*mimeType);
        // Our own offer or another process's in memory: it can only be measured once read.
        auto bytes = data.data(QString::fromStdString(*mimeType));
        if (bytes.size() > limit) {
            logDroppedOffer(*mimeType, bytes.size());
            continue;
        }
        offered.push_back({*mimeType, bytes.toStdString()});
    }
    return pasteboardItemsFromMime(offered);
}

QMimeData* makeDragMimeData(const PasteboardItem& item) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& [type, bytes] : item.representations()) {
        if (type == PasteboardTypes::fileURL) {
            urls.append(QUrl(QString::fromStdString(*bytes)));
            continue;
        }
        const auto mimeType =
            type == PasteboardTypes::legacyFilenames ? type : mimeTypeForPasteboardType(type);
        if (mimeType) {
            data->setData(QString::fromStdString(*mimeType), QByteArray::fromStdString(*bytes));
        }
    }
    if (!urls.isEmpty()) {
        data->setUrls(urls);
    }
    return data;
}

std::optional<std::string> mimeDataString(const QMimeData& data, const std::string& type) {
    const auto mimeType = mimeTypeForPasteboardType(type);
    const auto format = mimeType ? QString::fromStdString(*mimeType) : QString();
    if (format.isEmpty() || !data.hasFormat(format)) {
        return std::nullopt;
    }
    return data.data(format).toStdString();
}

QtPasteboard::QtPasteboard() {
    state_->pasteboard = this;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &connections_,
                     [this](QClipboard::Mode mode) {
                         if (mode != QClipboard::Clipboard) {
                             return;
                         }
                         if (!holdsForeignX11Clipboard()) {
                             countChange(*state_);
                             return;
                         }
                         // Read only when asked for (never while the Stash is off); the
                         // change counts again once the read is in.
                         ++state_->generation;
                         countChange(*state_);
                     });
}

bool QtPasteboard::holdsForeignX11Clipboard() {
    return QGuiApplication::platformName() == "xcb" &&
           !QGuiApplication::clipboard()->ownsClipboard();
}

void QtPasteboard::readForeignClipboard(const std::shared_ptr<State>& state) {
    if (state->reading || state->readGeneration == state->generation.load()) {
        return;
    }
    state->reading = true;
    std::weak_ptr<State> weak = state;
    const std::uint64_t generation = state->generation;
    std::thread([weak, generation] {
        auto abandoned = [weak, generation] {
            auto state = weak.lock();
            return !state || state->generation != generation;
        };
        auto offer = readX11Clipboard(abandoned);
        // A pasteboard gone means the program is ending: the main queue may be gone with it.
        auto alive = weak.lock();
        if (!alive) {
            return;
        }
        auto items = pasteboardItemsFromMime(offer.representations);
        DispatchQueue::main().async([weak, generation, items = std::move(items),
                                     ownerWindow = offer.ownerWindow]() mutable {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            state->reading = false;
            if (state->generation != generation) {
                // The clipboard changed meanwhile: its new contents are read now.
                readForeignClipboard(state);
                return;
            }
            state->readGeneration = generation;
            state->read = std::move(items);
            state->readOwnerWindow = ownerWindow;
            countChange(*state);
        });
    }).detach();
}

void QtPasteboard::countChange(State& state) {
    ++state.changeCount;
    if (state.pasteboard->announcesChanges()) {
        NotificationCenter::defaultCenter().post(pasteboardChangeCountDidChange,
                                                 static_cast<const Pasteboard*>(state.pasteboard));
    }
}

bool QtPasteboard::announcesChanges() const {
    if (QGuiApplication::platformName() != "xcb") {
        return false;
    }
    // The toolkit learns of a new clipboard owner through the fixes extension's events; without
    // it nothing tells of a change.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const auto* fixes = x11 ? xcb_get_extension_data(x11->connection(), &xcb_xfixes_id) : nullptr;
    return fixes && fixes->present;
}

std::optional<std::uint32_t> QtPasteboard::contentsOwnerWindow() const {
    // Found with the read, off the main thread: a busy server makes every round trip slow.
    if (!holdsForeignX11Clipboard() || state_->readGeneration != state_->generation.load()) {
        return std::nullopt;
    }
    return state_->readOwnerWindow;
}

bool QtPasteboard::writeString(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
    return true;
}

std::optional<std::vector<PasteboardItem>> QtPasteboard::items() const {
    auto* clipboard = QGuiApplication::clipboard();
    // Our own offer is in memory already, and its owner would answer on this thread.
    if (!holdsForeignX11Clipboard()) {
        const auto* data = clipboard->mimeData(QClipboard::Clipboard);
        return data ? std::optional(pasteboardItemsFromMimeData(*data)) : std::nullopt;
    }
    if (state_->readGeneration != state_->generation.load()) {
        readForeignClipboard(state_);
        return std::nullopt;
    }
    return state_->read;
}

bool QtPasteboard::writeData(const std::string& type, std::string bytes) {
    auto mimeType = mimeTypeForPasteboardType(type);
    if (!mimeType) {
        return false;
    }
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(*mimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

namespace {

QByteArray byteArray(const PasteboardItem::Bytes& bytes) {
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

QByteArray pngOfImage(const QByteArray& imageBytes) {
    QImage image;
    if (!image.loadFromData(imageBytes)) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

std::unique_ptr<QMimeData> mimeDataForPasteboardItems(const std::vector<PasteboardItem>& items) {
    auto data = std::make_unique<QMimeData>();
    QByteArray uriList;
    bool wroteAny = false;
    auto setOnce = [&data, &wroteAny](const QString& mimeType, const QByteArray& bytes) {
        if (!data->hasFormat(mimeType) && !bytes.isEmpty()) {
            data->setData(mimeType, bytes);
            wroteAny = true;
        }
    };
    for (const auto& item : items) {
        for (const auto& [type, bytes] : item.representations()) {
            if (type == PasteboardTypes::fileURL || type == PasteboardTypes::url) {
                if (!uriList.contains(byteArray(bytes) + "\r\n")) {
                    uriList += byteArray(bytes) + "\r\n";
                }
            } else if (type == PasteboardTypes::string) {
                setOnce("text/plain;charset=utf-8", byteArray(bytes));
                setOnce("text/plain", byteArray(bytes));
            } else if (type == PasteboardTypes::rtf) {
                setOnce("text/rtf", byteArray(bytes));
            } else if (type == PasteboardTypes::tiff) {
                setOnce("image/tiff", byteArray(bytes));
                setOnce("image/png", pngOfImage(byteArray(bytes)));
            } else if (type == PasteboardTypes::png) {
                setOnce("image/png", byteArray(bytes));
            }
        }
    }
    setOnce("text/uri-list", uriList);
    return wroteAny ? std::move(data) : nullptr;
}

bool QtPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    auto data = mimeDataForPasteboardItems(items);
    if (!data) {
        return false;
    }
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    return true;
}

std::optional<std::vector<PasteboardItem>> QtDragPasteboard::items() const {
    return pasteboardItemsFromMimeData(data_);
}

} // namespace tarvello::platform

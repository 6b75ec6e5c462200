#include "platform/ui/QtPasteboard.h"

#include "platform/desktop/MimePasteboardItems.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tarvello::platform {

std::vector<PasteboardItem> pasteboardItemsFromMimeData(const QMimeData& data) {
    std::vector<MimeRepresentation> offered;
    auto formats = data.formats();
    for (const auto& mimeType : pasteboardMimeTypes()) {
        auto format = QString::fromStdString(mimeType);
        if (formats.contains(format)) {
            auto bytes = data.data(format);
            offered.push_back({mimeType, bytes.toStdString()});
        }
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
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &connections_,
                     [this](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard) {
                             ++changeCount_;
                         }
                     });
}

bool QtPasteboard::writeString(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
    return true;
}

std::optional<std::vector<PasteboardItem>> QtPasteboard::items() const {
    const auto* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) {
        return std::nullopt;
    }
    return pasteboardItemsFromMimeData(*data);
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

std::optional<std::vector<PasteboardItem>> QtDragPasteboard::items() const {
    return pasteboardItemsFromMimeData(data_);
}

} // namespace tarvello::platform

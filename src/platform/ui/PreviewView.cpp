#include "platform/ui/PreviewView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageThumbnail.h"
#include "platform/ui/PdfPaneModule.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <atomic>
#include <filesystem>

namespace tarvello::platform {

namespace {

std::atomic<bool> failsForTesting = false;

constexpr qint64 textLimit = 4 * 1024 * 1024;
constexpr int imageLimit = 4096;
constexpr int iconSide = 128;

// A picture scaled to fit, centred, never enlarged.
class ImagePane final : public QWidget {
public:
    ImagePane(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF natural = QSizeF(image_.size()) / image_.devicePixelRatio();
        QSizeF shown = natural;
        if (shown.width() > width() || shown.height() > height())
            shown.scale(size(), Qt::KeepAspectRatio);
        const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2,
                            shown.width(), shown.height());
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

bool isText(const QMimeType& type) {
    return type.inherits(QStringLiteral("text/plain"));
}

// The file's first bytes hold no NUL: text worth showing.
std::optional<QString> readText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(textLimit);
    if (bytes.left(8192).contains('\0'))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

QWidget* makeTextPane(const QString& text, QWidget* parent) {
    auto* editor = new QPlainTextEdit(parent);
    editor->setReadOnly(true);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(qFont(monospacedSystemFont(12)));
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setPlainText(text);
    editor->setObjectName("PreviewText");
    return editor;
}

QWidget* makePlaceholder(const std::string& path, QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->addStretch();
    auto* icon = new QLabel(pane);
    const QFileInfo info(QString::fromStdString(path));
    icon->setPixmap(QFileIconProvider().icon(info).pixmap(iconSide, iconSide));
    icon->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(info.fileName(), pane);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(qFont(systemFont(13, FontWeight::medium)));
    name->setObjectName("PreviewName");
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addStretch();
    return pane;
}

QAbstractScrollArea* documentArea(QWidget* widget) {
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    return area && area->viewport() ? area : nullptr;
}

} // namespace

PreviewView::PreviewView(std::string path, Kind kind, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), kind_(kind) {
    setObjectName("PreviewView");
    setFocusPolicy(Qt::StrongFocus);
}

void PreviewView::setFailsForTesting(bool fails) {
    failsForTesting = fails;
}

PreviewContentType PreviewView::contentType(const std::string& path) {
    const auto type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    if (!type.isValid() || type.isDefault())
        return PreviewContentType::unknown;
    if (type.inherits(QStringLiteral("application/pdf")))
        return PreviewContentType::pdf;
    if (isText(type))
        return PreviewContentType::text;
    return PreviewContentType::other;
}

std::unique_ptr<PreviewView> PreviewView::make(const std::string& path, Options options,
                                               QWidget* parent) {
    std::error_code error;
    if (failsForTesting || !std::filesystem::exists(path, error))
        return nullptr;
    QWidget* pane = nullptr;
    Kind kind = Kind::placeholder;
    auto view = std::unique_ptr<PreviewView>(new PreviewView(path, kind, parent));
    if (!options.isFolder) {
        const auto type = contentType(path);
        if (options.shownText) {
            pane = makeTextPane(QString::fromStdString(*options.shownText), view.get());
            kind = Kind::text;
        } else if (type == PreviewContentType::pdf) {
            pane = makePdfPane(path, view.get());
            kind = Kind::pdf;
        } else if (auto image = readImageThumbnail(QString::fromStdString(path), imageLimit)) {
            pane = new ImagePane(std::move(*image), view.get());
            kind = Kind::image;
        } else if (options.treatAsText || type == PreviewContentType::text) {
            if (auto text = readText(path)) {
                pane = makeTextPane(*text, view.get());
                kind = Kind::text;
            }
        }
    }
    if (!pane) {
        pane = makePlaceholder(path, view.get());
        kind = Kind::placeholder;
    }
    view->kind_ = kind;
    auto* layout = new QVBoxLayout(view.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    view->setFocusProxy(pane);
    return view;
}

QAbstractScrollArea* PreviewView::firstDocumentScrollArea() const {
    for (auto* child : findChildren<QWidget*>()) {
        if (auto* area = documentArea(child))
            return area;
    }
    return nullptr;
}

QAbstractScrollArea* PreviewView::documentScrollAreaAt(QPoint point) const {
    if (!rect().contains(point))
        return nullptr;
    for (auto* widget = childAt(point); widget && widget != this; widget = widget->parentWidget()) {
        if (auto* area = documentArea(widget))
            return area;
    }
    return nullptr;
}

QWidget* PreviewView::keyTarget() const {
    if (auto* area = firstDocumentScrollArea())
        return area;
    return focusProxy() ? focusProxy() : const_cast<PreviewView*>(this);
}

} // namespace tarvello::platform

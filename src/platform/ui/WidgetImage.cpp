#include "platform/ui/WidgetImage.h"

#include <QWidget>

#include <cmath>
#include <system_error>

namespace tarvello::platform {

namespace {

// Qt draws a widget's graphics effect only when the widget is rendered as part of its parent.
void renderThroughParent(QWidget& widget, QImage& image) {
    if (auto* parent = widget.parentWidget()) {
        parent->render(&image, QPoint(), QRegion(widget.geometry()), QWidget::DrawChildren);
        return;
    }
    bool wasVisible = widget.isVisible();
    auto flags = widget.windowFlags();
    auto position = widget.pos();
    QWidget host;
    host.resize(widget.size());
    widget.setParent(&host);
    widget.move(0, 0);
    widget.show();
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    widget.setParent(nullptr, flags);
    widget.move(position);
    widget.setVisible(wasVisible);
}

} // namespace

QImage renderWidget(QWidget& widget, double scale, std::optional<QColor> background) {
    widget.ensurePolished();
    QSize pixels(static_cast<int>(std::ceil(widget.width() * scale)),
                 static_cast<int>(std::ceil(widget.height() * scale)));
    QImage image(pixels.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background.value_or(Qt::transparent));
    if (widget.graphicsEffect()) {
        renderThroughParent(widget, image);
    } else {
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

bool writeWidgetPng(QWidget& widget, const std::filesystem::path& file, double scale,
                    std::optional<QColor> background) {
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            return false;
        }
    }
    return renderWidget(widget, scale, background)
        .save(QString::fromStdString(file.string()), "PNG");
}

} // namespace tarvello::platform

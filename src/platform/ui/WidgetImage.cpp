#include "platform/ui/WidgetImage.h"

#include <QWidget>

#include <cmath>
#include <system_error>

namespace tarvello::platform {

QImage renderWidget(QWidget& widget, double scale, std::optional<QColor> background) {
    widget.ensurePolished();
    QSize pixels(static_cast<int>(std::ceil(widget.width() * scale)),
                 static_cast<int>(std::ceil(widget.height() * scale)));
    QImage image(pixels.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background.value_or(Qt::transparent));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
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

#include "platform/ui/PopupPrepainting.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>

namespace tarvello::platform {

namespace {

bool isOpaquePopup(const QWidget& widget) {
    const auto type = widget.windowType();
    return widget.isWindow() && (type == Qt::Popup || type == Qt::ToolTip) &&
           !widget.testAttribute(Qt::WA_TranslucentBackground);
}

// The picture as the window's background, in pieces a request can carry.
void setBackground(xcb_connection_t* connection, xcb_window_t window, const QImage& picture) {
    // An opaque window has the screen's depth; the picture's bytes are those of a 24-bit one
    // kept in 32 bits, least significant first. Elsewhere the toolkit's own paint follows alone.
    const auto* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        xcb_setup_roots_iterator(setup).data->root_depth != 24) {
        return;
    }
    const auto pixmap = xcb_generate_id(connection);
    const auto context = xcb_generate_id(connection);
    xcb_create_pixmap(connection, 24, pixmap, window, std::uint16_t(picture.width()),
                      std::uint16_t(picture.height()));
    xcb_create_gc(connection, context, pixmap, 0, nullptr);
    const auto stride = std::uint32_t(picture.bytesPerLine());
    const std::uint32_t requestBytes = xcb_get_maximum_request_length(connection) * 4 - 64;
    const int rows = std::max(1, int(requestBytes / stride));
    for (int top = 0; top < picture.height(); top += rows) {
        const int count = std::min(rows, picture.height() - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context,
                      std::uint16_t(picture.width()), std::uint16_t(count), 0, std::int16_t(top), 0,
                      24, stride * std::uint32_t(count), picture.constScanLine(top));
    }
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window keeps what it was given.
    xcb_free_gc(connection, context);
    xcb_free_pixmap(connection, pixmap);
    xcb_flush(connection);
}

class PopupPrepainting final : public QObject {
public:
    PopupPrepainting(QApplication& application, xcb_connection_t* connection)
        : QObject(&application), connection_(connection) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sent before the window maps, its size and place already set.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto& widget = *static_cast<QWidget*>(watched);
            if (isOpaquePopup(widget)) {
                prepaint(widget);
            }
        }
        return false;
    }

private:
    void prepaint(QWidget& popup) {
        const qreal ratio = popup.devicePixelRatioF();
        const QSize size = (QSizeF(popup.size()) * ratio).toSize();
        if (size.isEmpty() || size.width() > 0x7fff || size.height() > 0x7fff) {
            return;
        }
        const auto window = xcb_window_t(popup.winId());
        QImage picture(size, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(popup.palette().color(popup.backgroundRole()));
        popup.render(&picture, QPoint(), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
        setBackground(connection_, window, picture);
    }

    xcb_connection_t* connection_;
};

} // namespace

void installPopupPrepainting(QApplication& application) {
    static constexpr const char* name = "TarvelloPopupPrepainting";
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return;
    }
    auto* prepainting = new PopupPrepainting(application, x11->connection());
    prepainting->setObjectName(name);
    application.installEventFilter(prepainting);
}

} // namespace tarvello::platform

#include "platform/ui/TranslucentWindowShaper.h"

#include "platform/ui/OpaquePixels.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tarvello::platform {

namespace {

// An empty mask is no mask: a window with nothing painted keeps one pixel, outside itself.
const QRegion nothingShown(-1, -1, 1, 1);

// Rounded outward: a pixel partly covered counts.
QRegion scaled(const QRegion& region, qreal factor) {
    if (factor == 1) {
        return region;
    }
    QRegion result;
    for (const QRect& rect : region) {
        result += QRectF(rect.x() * factor, rect.y() * factor, rect.width() * factor,
                         rect.height() * factor)
                      .toAlignedRect();
    }
    return result;
}

} // namespace

TranslucentWindowShaper::TranslucentWindowShaper(QObject* parent) : QObject(parent) {
    ++shapingCount_;
}

TranslucentWindowShaper::~TranslucentWindowShaper() {
    shapingCount_ -= shaping_ ? 1 : 0;
}

void TranslucentWindowShaper::setShaping(bool shaping) {
    if (shaping == shaping_) {
        return;
    }
    shaping_ = shaping;
    shapingCount_ += shaping ? 1 : -1;
    // Windows that paint otherwise when cut do so at once.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->testAttribute(Qt::WA_TranslucentBackground)) {
            widget->update();
        }
    }
    if (!shaping) {
        for (auto& window : windows_) {
            auto* handle = window.widget ? window.widget->windowHandle() : nullptr;
            if (handle && window.shape && window.widget->mask().isEmpty()) {
                handle->setMask(QRegion());
            }
        }
        windows_.clear();
        return;
    }
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && shapes(*widget)) {
            schedule(entry(*widget));
        }
    }
}

bool TranslucentWindowShaper::eventFilter(QObject* watched, QEvent* event) {
    if (!shaping_ || rendering_ || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint) {
        notePainted(*widget, static_cast<QPaintEvent*>(event)->region());
    } else if ((event->type() == QEvent::Show ||
                (event->type() == QEvent::Resize && widget->isVisible())) &&
               widget->isWindow() && shapes(*widget)) {
        shapeAhead(*widget, event->type() == QEvent::Show);
    }
    return false;
}

void TranslucentWindowShaper::shapeAhead(QWidget& window, bool mapping) {
    // Its paint comes only after the display shows it mapped or resized, clear pixels black
    // until then: cut it beforehand to a rendering of what it is about to show.
    auto& known = entry(window);
    known.whole = true;
    known.painted = QRegion();
    if (known.cutPending) {
        return; // the cut to come renders it as it is then
    }
    if (mapping) {
        // Rendering a large window takes as long as painting it: mapped with nothing in sight,
        // it is cut in a turn of its own, and the cut brings the display's request to paint.
        known.shape = nothingShown;
        known.cutPending = true;
        applyShape(window, nothingShown);
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(&window)] {
                if (window) {
                    cutMapped(*window);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    const QRegion shape = renderedOpaque(window, window.rect());
    if (known.shape != shape) {
        known.shape = shape;
        applyShape(window, shape);
    }
}

void TranslucentWindowShaper::cutMapped(QWidget& window) {
    auto* known = find(window);
    if (!known) {
        return; // no longer shaped
    }
    known->cutPending = false;
    // Hidden meanwhile, or painted and cut already.
    if (!window.isVisible() || !shapes(window) || !known->whole || known->shape != nothingShown) {
        return;
    }
    const QRegion shape = renderedOpaque(window, window.rect());
    if (shape.isEmpty()) {
        // With none of it shown it would get no expose and never be painted.
        known->shape.reset();
        window.windowHandle()->setMask(QRegion());
    } else {
        known->shape = shape;
        applyShape(window, shape);
    }
}

bool TranslucentWindowShaper::shapes(const QWidget& window) {
    return window.isWindow() && window.testAttribute(Qt::WA_TranslucentBackground) &&
           window.mask().isEmpty() && window.windowHandle();
}

TranslucentWindowShaper::Window* TranslucentWindowShaper::find(const QWidget& window) {
    std::erase_if(windows_, [](const Window& entry) { return !entry.widget; });
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const Window& entry) { return entry.widget == &window; });
    return found == windows_.end() ? nullptr : &*found;
}

TranslucentWindowShaper::Window& TranslucentWindowShaper::entry(QWidget& window) {
    if (auto* known = find(window)) {
        return *known;
    }
    Window fresh;
    fresh.widget = &window;
    windows_.push_back(std::move(fresh));
    return windows_.back();
}

void TranslucentWindowShaper::forget(const QWidget& window) {
    std::erase_if(windows_, [&](const Window& entry) { return entry.widget == &window; });
}

void TranslucentWindowShaper::schedule(Window& entry) {
    if (entry.pending) {
        return;
    }
    entry.pending = true;
    QMetaObject::invokeMethod(
        this,
        [this, window = entry.widget] {
            if (window) {
                reshape(*window);
            }
        },
        Qt::QueuedConnection);
}

void TranslucentWindowShaper::notePainted(QWidget& widget, const QRegion& region) {
    QWidget* window = widget.window();
    if (!shapes(*window)) {
        // Its own mask replaced the shape given.
        forget(*window);
        return;
    }
    auto& known = entry(*window);
    known.painted += region.translated(widget.mapTo(window, QPoint(0, 0)));
    schedule(known);
}

void TranslucentWindowShaper::reshape(QWidget& window) {
    auto* known = find(window);
    if (!known) {
        return;
    }
    known->pending = false;
    if (!shapes(window)) {
        forget(window);
        return;
    }
    if (!window.isVisible()) {
        return;
    }
    const QRegion area = known->whole ? QRegion(window.rect()) : known->painted & window.rect();
    QRegion shape = known->whole ? QRegion() : known->shape.value_or(QRegion(window.rect()));
    known->whole = false;
    known->painted = QRegion();
    // Painting into a picture here adds no entries, so `known` stays valid.
    shape = shape.subtracted(area).united(opaqueRegion(window, area));
    if (known->shape != shape) {
        known->shape = shape;
        applyShape(window, shape);
    }
}

QRegion TranslucentWindowShaper::opaqueRegion(QWidget& window, const QRegion& area) {
    if (area.isEmpty()) {
        return {};
    }
    const qreal ratio = window.devicePixelRatioF();
    // The window's own picture holds what the display shows, alpha included, in device pixels.
    auto* store = window.backingStore();
    auto* device = store ? store->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image &&
        static_cast<const QImage*>(device)->hasAlphaChannel()) {
        const auto& picture = *static_cast<const QImage*>(device);
        QRegion opaque;
        for (const QRect& rect : scaled(area, ratio)) {
            opaque += opaquePixels(picture, rect);
        }
        return scaled(opaque, 1 / ratio) & area;
    }
    // A picture without alpha (an opaque surface): the window paints that part again into one.
    return renderedOpaque(window, area);
}

QRegion TranslucentWindowShaper::renderedOpaque(QWidget& window, const QRegion& area) {
    if (area.isEmpty()) {
        return {};
    }
    const qreal ratio = window.devicePixelRatioF();
    const QRect bounds = area.boundingRect();
    QImage picture((QSizeF(bounds.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    rendering_ = true;
    window.render(&picture, QPoint(), area, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    rendering_ = false;
    return scaled(opaquePixels(picture, picture.rect()), 1 / ratio).translated(bounds.topLeft()) &
           area;
}

void TranslucentWindowShaper::applyShape(QWidget& window, const QRegion& shape) {
    if (auto* handle = window.windowHandle()) {
        handle->setMask(shape.isEmpty() ? nothingShown : shape);
    }
}

} // namespace tarvello::platform

#include "platform/ui/OverlayScrollBar.h"

#include "platform/core/DispatchQueue.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace tarvello::platform {

namespace {

// A rounded grey handle on nothing: readable on light and dark content alike.
constexpr const char* overlayStyle =
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 150); border-radius: 3px;"
    " min-height: 24px; margin: 1px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

} // namespace

OverlayScrollBar& OverlayScrollBar::install(QAbstractScrollArea& area) {
    return *new OverlayScrollBar(area);
}

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea& area)
    : QScrollBar(Qt::Vertical, &area), area_(area) {
    setStyleSheet(overlayStyle);
    setFocusPolicy(Qt::NoFocus);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.installEventFilter(this);
    follow(*area.verticalScrollBar());
    placeOverArea();
    hide();
}

void OverlayScrollBar::follow(QScrollBar& source) {
    setRange(source.minimum(), source.maximum());
    setPageStep(source.pageStep());
    setSingleStep(source.singleStep());
    setValue(source.value());
    connect(&source, &QScrollBar::rangeChanged, this, [this, &source](int minimum, int maximum) {
        setRange(minimum, maximum);
        setPageStep(source.pageStep());
        if (maximum <= minimum) {
            updateShown(false);
        }
    });
    connect(&source, &QScrollBar::valueChanged, this, [this](int value) {
        setValue(value);
        showForAMoment();
    });
    connect(this, &QScrollBar::valueChanged, &source, &QScrollBar::setValue);
}

void OverlayScrollBar::placeOverArea() {
    const QRect inside = area_.rect();
    setGeometry(inside.right() + 1 - thickness - edgeInset, inside.top() + edgeInset, thickness,
                std::max(0, inside.height() - 2 * edgeInset));
    raise();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &area_ && event->type() == QEvent::Resize) {
        placeOverArea();
    }
    return QScrollBar::eventFilter(watched, event);
}

void OverlayScrollBar::enterEvent(QEnterEvent* event) {
    ++hideGeneration_; // kept while the pointer is on it
    updateShown(true);
    QScrollBar::enterEvent(event);
}

void OverlayScrollBar::leaveEvent(QEvent* event) {
    showForAMoment();
    QScrollBar::leaveEvent(event);
}

void OverlayScrollBar::showForAMoment() {
    updateShown(true);
    const auto generation = ++hideGeneration_;
    QPointer<OverlayScrollBar> self(this);
    MainQueue::asyncAfter(hideDelay, [self, generation] {
        if (self && self->hideGeneration_ == generation) {
            self->updateShown(false);
        }
    });
}

void OverlayScrollBar::updateShown(bool shown) {
    isShowing_ = shown && maximum() > minimum();
    setVisible(isShowing_);
}

} // namespace tarvello::platform

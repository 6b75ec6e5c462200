#include "keyboard/layers/views/ScrollModeCursorIndicator.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollModeBadgeLayout.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "keyboard/layers/views/PanelSurface.h"
#include "keyboard/layers/views/ScrollModeBadgeDrawing.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/QtDisplays.h"

#include <QEvent>
#include <QPainter>

namespace tarvello {

using Presentation = ScrollModeIndicatorPresentation;

ScrollModeCursorIndicatorView::ScrollModeCursorIndicatorView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScrollModeCursorIndicatorView::paintEvent(QPaintEvent*) {
    if (presentation == Presentation::inactive) {
        return;
    }
    QPainter painter(this);
    drawScrollModeBadge(painter, TarvelloSettings::resolvedAppearance(), presentation,
                        QRectF(rect()));
}

void ScrollModeCursorIndicatorView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    redrawOnAppearanceChange(*this, *event);
}

ScrollModeCursorIndicator::ScrollModeCursorIndicator()
    : panel_(HintOverlay::makeOverlayPanel("TarvelloScrollModeCursorIndicator")) {
    const auto size = scrollModeCursorIndicatorSize;
    panel_->resize(int(size.width), int(size.height));
    view_ = new ScrollModeCursorIndicatorView(panel_.get());
    view_->setGeometry(0, 0, int(size.width), int(size.height));
}

template <class F>
void ScrollModeCursorIndicator::onMain(F&& work) {
    if (platform::MainQueue::isMainThread()) {
        work(*this);
        return;
    }
    platform::MainQueue::async([weak = weak_from_this(), work = std::forward<F>(work)] {
        if (auto indicator = weak.lock()) {
            work(*indicator);
        }
    });
}

void ScrollModeCursorIndicator::orderOut() {
    displayedMouseLocation_.reset();
    panel_->hide();
}

bool ScrollModeCursorIndicator::placeBesidePoint(platform::ScreenPoint point) {
    std::vector<CursorIndicatorDisplay> displays;
    for (const auto& display : platform::Displays::screens()) {
        displays.push_back({display.frame, display.visibleFrame});
    }
    auto frame = scrollModeCursorIndicatorFrame(point, displays);
    auto primaryHeight = primaryScreenHeight();
    if (!frame || !primaryHeight) {
        panel_->hide();
        return false;
    }
    panel_->setGeometry(
        platform::QtDisplays::toolkitRect(platform::toDesktopSpace(*frame, *primaryHeight)));
    return true;
}

void ScrollModeCursorIndicator::setPresentation(Presentation presentation) {
    onMain([presentation](ScrollModeCursorIndicator& self) {
        if (presentation == self.presentation_) {
            return;
        }
        self.presentation_ = presentation;
        self.view_->presentation = presentation;
        self.view_->update();
        if (presentation == Presentation::inactive) {
            self.orderOut();
        }
    });
}

void ScrollModeCursorIndicator::show(platform::ScreenPoint point) {
    onMain([point](ScrollModeCursorIndicator& self) {
        if (self.presentation_ != Presentation::inactive && self.placeBesidePoint(point)) {
            self.displayedMouseLocation_ = point;
            self.panel_->show();
            self.panel_->raise();
        } else {
            self.orderOut();
        }
    });
}

void ScrollModeCursorIndicator::hide(platform::ScreenPoint) {
    onMain([](ScrollModeCursorIndicator& self) {
        if (self.presentation_ != Presentation::inactive) {
            self.orderOut();
        }
    });
}

void ScrollModeCursorIndicator::followMouse(platform::ScreenPoint current) {
    onMain([current](ScrollModeCursorIndicator& self) {
        if (self.presentation_ == Presentation::inactive || !self.panel_->isVisible()) {
            return;
        }
        if (self.displayedMouseLocation_ == current) {
            self.placeBesidePoint(current);
        } else {
            self.orderOut();
        }
    });
}

void ScrollModeCursorIndicator::redraw() {
    onMain([](ScrollModeCursorIndicator& self) { self.view_->update(); });
}

} // namespace tarvello

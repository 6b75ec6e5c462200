#include "keyboard/layers/views/DockModeScrollIndicatorPresenter.h"

#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/ScrollModeBadgeLayout.h"
#include "keyboard/layers/views/ScrollModeBadgeDrawing.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"

namespace tarvello {

using Presentation = ScrollModeIndicatorPresentation;

void DockModeScrollIndicatorPresenter::setPresentation(
    const DockModeScrollIndicatorResolution& resolution) {
    if (platform::MainQueue::isMainThread()) {
        apply(resolution);
        return;
    }
    platform::MainQueue::async([weak = weak_from_this(), resolution] {
        if (auto presenter = weak.lock()) {
            presenter->apply(resolution);
        }
    });
}

void DockModeScrollIndicatorPresenter::apply(const DockModeScrollIndicatorResolution& resolution) {
    TARVELLO_CHECK_MAIN_THREAD();
    resolution_ = resolution;
    if (resolution.surface == DockModeScrollIndicatorSurface::menuBar) {
        updateStatusItem(resolution.presentation);
    } else {
        removeStatusItem();
    }
}

void DockModeScrollIndicatorPresenter::updateStatusItem(Presentation presentation) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!statusItem_) {
        statusItem_ = platform::StatusBar::system().makeSquareItem(autosaveName);
    }
    const bool inactive = presentation == Presentation::inactive;
    statusItem_->setImage(makeScrollModeStatusImage(inactive ? Presentation::scroll : presentation)
                              .value_or(QImage()));
    statusItem_->setDimmed(inactive);
    const auto texts = scrollModeStatusItemTexts(presentation);
    statusItem_->setToolTip(texts.toolTip);
    statusItem_->setAccessibility(
        {texts.accessibilityLabel, texts.accessibilityValue, texts.accessibilityHelp});
    statusItem_->setAction([weak = weak_from_this()] {
        if (auto presenter = weak.lock()) {
            presenter->dismissScrollModeFromStatusItem();
        }
    });
}

void DockModeScrollIndicatorPresenter::removeStatusItem() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (statusItem_) {
        statusItem_->setAction(nullptr);
        statusItem_.reset();
    }
}

void DockModeScrollIndicatorPresenter::dismissScrollModeFromStatusItem() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (resolution_.presentation == Presentation::inactive) {
        return;
    }
    KeyboardLayerServices::current().scrollMode->dismissFromIndicator();
}

} // namespace tarvello

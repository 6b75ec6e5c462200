#include "keyboard/layers/views/HintOverlay.h"

#include "keyboard/HintTrace.h"
#include "keyboard/layers/HintLabelLayout.h"
#include "keyboard/layers/views/HintLabelView.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/TranslucentWindowMask.h"

#include <QImage>

#include <algorithm>

namespace tarvello {

namespace {

// A bottom-left rectangle within a display of this height, as a child geometry.
QRect childGeometry(const platform::ScreenRect& local, double displayHeight) {
    return QRectF(local.x, displayHeight - local.y - local.height, local.width, local.height)
        .toRect();
}

// The rectangle moved as little as it takes to lie within `bounds` (where it fits).
platform::ScreenRect keptWithin(platform::ScreenRect rect, const platform::ScreenRect& bounds) {
    rect.x = std::max(bounds.x, std::min(rect.x, bounds.x + bounds.width - rect.width));
    rect.y = std::max(bounds.y, std::min(rect.y, bounds.y + bounds.height - rect.height));
    return rect;
}

} // namespace

HintOverlay::HintOverlay() = default;

HintOverlay::~HintOverlay() = default;

std::unique_ptr<QWidget> HintOverlay::makeOverlayPanel(const char* objectName) {
    auto panel = std::make_unique<QWidget>(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                     Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setGeometry(0, 0, 100, 100);
    return panel;
}

HintOverlay::ScreenPanel& HintOverlay::panelFor(std::size_t display) {
    while (screenPanels_.size() <= display) {
        ScreenPanel made{makeOverlayPanel("TarvelloHintOverlayPanel"), nullptr};
        made.displayRangeStatusView = new HintDisplayRangeStatusView(made.panel.get());
        screenPanels_.push_back(std::move(made));
    }
    return screenPanels_[display];
}

void HintOverlay::prepare() {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto displays = platform::Displays::screens();
    for (std::size_t index = 0; index < std::max<std::size_t>(displays.size(), 1); ++index) {
        auto& panel = *panelFor(index).panel;
        if (index < displays.size()) {
            panel.setGeometry(platform::QtDisplays::toolkitRect(displays[index].bounds));
        }
        panel.winId();
    }
    ensureLabelViews(preparedLabelViews);
    // The glyphs are rasterised once, off screen.
    auto* view = labelViews_.front();
    view->configure("as", HintControlAppearance::forRole("AXButton"));
    view->resize(int(hintLabelSize(HintLabelView::textWidth("as"), true).width), 16);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&image);
}

void HintOverlay::ensureLabelViews(std::size_t count) {
    while (labelViews_.size() < count) {
        labelViews_.push_back(new HintLabelView(panelFor(0).panel.get()));
    }
}

std::vector<platform::ScreenRect> HintOverlay::show(const std::vector<platform::ScreenRect>& frames,
                                                    const std::vector<std::string>& labels,
                                                    const std::vector<std::string>& roles,
                                                    const std::vector<bool>& isMenuBarExtra,
                                                    std::optional<platform::ScreenRect> clipFrame,
                                                    std::optional<HintDisplayRange> displayRange) {
    TARVELLO_CHECK_MAIN_THREAD();
    hintTrace("overlay-show");
    const auto displays = platform::Displays::screens();
    const auto count =
        std::min({frames.size(), labels.size(), roles.size(), isMenuBarExtra.size()});
    elementCount_ = count;
    displayRangeStatus_ = displayRange;
    ensureLabelViews(count);

    HintLabelLayoutInput layout{{}, frames, {}, isMenuBarExtra, clipFrame};
    for (const auto& display : displays) {
        layout.displays.push_back(display.frame);
    }
    for (std::size_t index = 0; index < count; ++index) {
        auto appearance = HintControlAppearance::forRole(roles[index]);
        labelViews_[index]->configure(labels[index], appearance);
        layout.labelSizes.push_back(hintLabelSize(HintLabelView::textWidth(labels[index]),
                                                  appearance.symbolName.has_value()));
    }
    auto placements = layoutHintLabels(layout);
    hintTrace("overlay-laid-out");

    for (std::size_t index = 0; index < displays.size(); ++index) {
        auto& panel = *panelFor(index).panel;
        panel.setGeometry(platform::QtDisplays::toolkitRect(displays[index].bounds));
    }
    std::vector<platform::ScreenRect> result;
    for (std::size_t index = 0; index < placements.size(); ++index) {
        const auto& placement = placements[index];
        if (displays.empty()) {
            result.push_back(placement.frame);
            continue; // nowhere to show it
        }
        const auto& frame = displays[placement.display].frame;
        // Each display has a panel of its own: a label laid over the edge between two would be
        // cut there, so it moves onto the display that holds the most of it.
        const auto shown = keptWithin(placement.frame, frame);
        result.push_back(shown);
        auto* container = panelFor(placement.display).panel.get();
        auto* view = labelViews_[index];
        if (view->parentWidget() != container) {
            view->setParent(container);
        }
        view->setGeometry(childGeometry(
            {shown.x - frame.x, shown.y - frame.y, shown.width, shown.height}, frame.height));
        view->show();
    }
    updateDisplayRangeStatus(displayRange);
    for (std::size_t index = count; index < labelViews_.size(); ++index) {
        labelViews_[index]->hide();
    }
    shown_ = true;
    armHintPaintTrace(count);
    showPanelsCutToLabels();
    hintTrace("overlay-shown");
    return result;
}

void HintOverlay::showPanelsCutToLabels() {
    const auto displays = platform::Displays::screens().size();
    for (std::size_t index = 0; index < screenPanels_.size(); ++index) {
        auto& panel = *screenPanels_[index].panel;
        const bool holdsAny = platform::cutWindowToVisibleLeaves(panel);
        const bool visible = shown_ && index < displays && holdsAny;
        panel.setVisible(visible);
        if (visible) {
            panel.raise();
        }
    }
}

void HintOverlay::updateVisibleLabels(int typedPrefixLength,
                                      const std::set<std::size_t>& visibleIndices) {
    TARVELLO_CHECK_MAIN_THREAD();
    for (std::size_t index = 0; index < elementCount_ && index < labelViews_.size(); ++index) {
        auto* view = labelViews_[index];
        if (visibleIndices.count(index)) {
            view->setTypedPrefixLength(typedPrefixLength);
            view->show();
        } else {
            view->hide();
        }
    }
    showPanelsCutToLabels();
}

void HintOverlay::hide() {
    TARVELLO_CHECK_MAIN_THREAD();
    shown_ = false;
    for (auto& panel : screenPanels_) {
        panel.panel->hide();
        panel.displayRangeStatusView->hide();
    }
    for (auto* view : labelViews_) {
        view->hide();
    }
    elementCount_ = 0;
    displayRangeStatus_.reset();
    // A large page does not keep hundreds of views alive.
    while (labelViews_.size() > hintLabelPoolLimit) {
        delete labelViews_.back();
        labelViews_.pop_back();
    }
}

void HintOverlay::updateDisplayRangeStatus(std::optional<HintDisplayRange> range) {
    TARVELLO_CHECK_MAIN_THREAD();
    displayRangeStatus_ = range;
    const auto displays = platform::Displays::screens();
    for (std::size_t index = 0; index < screenPanels_.size(); ++index) {
        auto* status = screenPanels_[index].displayRangeStatusView;
        if (index >= displays.size() || !range) {
            status->hide();
            continue;
        }
        const auto text = hintRangeStatusText(*range);
        status->setText(text);
        const auto& display = displays[index];
        const auto frame = hintRangeStatusFrame(HintDisplayRangeStatusView::textWidth(text),
                                                display.frame, display.visibleFrame);
        status->setGeometry(childGeometry(frame, display.frame.height));
        status->show();
        status->raise();
    }
    showPanelsCutToLabels();
}

} // namespace tarvello

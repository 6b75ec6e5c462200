#include "keyboard/layers/views/ElementSearchPanelController.h"

#include "bar/search/TarvelloElementSearchView.h"
#include "foundation/TarvelloPalette.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/ElementSearchGeometry.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/views/PanelSurface.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/PointerPosition.h"
#include "platform/ui/QtDisplays.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr double panelCornerRadius = 10;

// The panel: a rounded surface that takes the keyboard and tells its controller when the
// keyboard leaves.
class SearchPanel final : public QWidget {
public:
    std::function<void()> resignedKey;

protected:
    void paintEvent(QPaintEvent*) override {
        paintRoundedSurface(*this, panelCornerRadius, TarvelloPalette::raisedFillColor());
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && !isActiveWindow() && resignedKey) {
            resignedKey();
        }
    }
};

void setElementSearchActive(bool active) {
    auto& state = GlobalKeyEventMonitor::shared().elementHintState();
    const bool was = state.withLock(
        [&](auto& fields) { return std::exchange(fields.isElementSearchActiveFlag, active); });
    if (was != active) {
        KeyboardLayerServices::current().focusTracker->reevaluateAutomaticEntry();
    }
}

} // namespace

ElementSearchPanelController::ElementSearchPanelController() {
    auto panel = std::make_unique<SearchPanel>();
    panel->setObjectName("TarvelloElementSearchPanel");
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setMinimumSize(240, int(elementSearchPanelHeight));
    panel->setMaximumSize(int(elementSearchPanelMaximumWidth), int(elementSearchPanelHeight));
    panel->resize(int(elementSearchPanelMaximumWidth), int(elementSearchPanelHeight));
    searchView_ = new TarvelloElementSearchView(panel.get());
    searchView_->cornerRadius = panelCornerRadius;
    auto* layout = new QHBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(searchView_);
    panel_ = std::move(panel);
}

ElementSearchPanelController::~ElementSearchPanelController() = default;

void ElementSearchPanelController::present(
    std::vector<ElementSearchItem> items, std::optional<platform::ScreenRect> visibleFrame,
    std::function<void(bool)> onCancel,
    std::function<void(const ElementSearchItem*)> onSelectionChange) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isPresented_) {
        dismiss(false);
    }
    const auto displays = platform::Displays::screens();
    if (!visibleFrame) {
        const auto pointer = platform::QtDisplays::screenRect(
            QRect(platform::currentPointerPosition(), QSize(1, 1)));
        for (const auto& display : displays) {
            if (display.frame.contains(pointer.origin())) {
                visibleFrame = display.visibleFrame;
                break;
            }
        }
        if (!visibleFrame && !displays.empty()) {
            visibleFrame = displays.front().visibleFrame;
        }
    }
    auto primaryHeight = primaryScreenHeight();
    if (!visibleFrame || !primaryHeight) {
        if (onCancel) {
            onCancel(true);
        }
        return;
    }
    onCancel_ = std::move(onCancel);
    std::weak_ptr<ElementSearchPanelController> weak = weak_from_this();
    ElementSearchSelectionHandler selection;
    if (onSelectionChange) {
        selection = [onSelectionChange](const std::optional<ElementSearchItem>& item) {
            onSelectionChange(item ? &*item : nullptr);
        };
    }
    searchView_->present(
        std::move(items),
        [weak](bool giveFocusBack) {
            if (auto controller = weak.lock()) {
                controller->dismiss(giveFocusBack);
            }
        },
        std::move(selection));
    static_cast<SearchPanel&>(*panel_).resignedKey = [weak] {
        if (auto controller = weak.lock()) {
            controller->windowDidResignKey();
        }
    };
    const auto frame = elementSearchPanelFrame(*visibleFrame);
    panel_->setGeometry(
        platform::QtDisplays::toolkitRect(platform::toDesktopSpace(frame, *primaryHeight)));
    isPresented_ = true;
    setElementSearchActive(true);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    searchView_->focusSearchField();
}

void ElementSearchPanelController::windowDidResignKey() {
    if (isPresented_ && !isDismissing_) {
        dismiss(false);
    }
}

void ElementSearchPanelController::dismiss(bool giveFocusBack) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPresented_ || isDismissing_) {
        return;
    }
    isDismissing_ = true;
    isPresented_ = false;
    searchView_->saveSelectedInputSource();
    searchView_->dropItems();
    static_cast<SearchPanel&>(*panel_).resignedKey = nullptr;
    panel_->hide();
    setElementSearchActive(false);
    auto handler = std::exchange(onCancel_, nullptr);
    isDismissing_ = false;
    if (handler) {
        handler(giveFocusBack);
    }
}

} // namespace tarvello

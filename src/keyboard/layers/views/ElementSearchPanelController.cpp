#include "keyboard/layers/views/ElementSearchPanelController.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/ElementSearchGeometry.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/views/PanelSurface.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtDisplays.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

// The panel: a rounded surface that takes the keyboard and tells its controller when the
// keyboard leaves.
class SearchPanel final : public QWidget {
public:
    std::function<void()> resignedKey;

protected:
    void paintEvent(QPaintEvent*) override {
        paintRoundedSurface(*this, 10, TarvelloPalette::raisedFillColor());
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

ElementSearchFieldStandIn::ElementSearchFieldStandIn(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText("Search elements");
    field_->setFrame(false);
    summary_ = new QLabel(this);
    layout->addWidget(field_, 1);
    layout->addWidget(summary_);
    field_->setFont(platform::qFont(platform::systemFont(15)));
    summary_->setFont(platform::qFont(platform::systemFont(12, platform::FontWeight::medium)));
    applyAppearance();
    field_->installEventFilter(this);
    QObject::connect(field_, &QLineEdit::textChanged, this,
                     [this](const QString& text) { applyFilter(text); });
}

void ElementSearchFieldStandIn::applyAppearance() {
    const auto appearance = TarvelloSettings::resolvedAppearance();
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text,
                     platform::resolvedQColor(TarvelloPalette::labelColor(), appearance));
    palette.setColor(QPalette::PlaceholderText,
                     platform::resolvedQColor(TarvelloPalette::tertiaryLabelColor(), appearance));
    palette.setColor(QPalette::WindowText,
                     platform::resolvedQColor(TarvelloPalette::secondaryLabelColor(), appearance));
    field_->setPalette(palette);
    summary_->setPalette(palette);
}

void ElementSearchFieldStandIn::setItems(std::vector<ElementSearchItem> items) {
    items_ = std::move(items);
    lastNotified_ = nullptr;
}

void ElementSearchFieldStandIn::setSearchText(const QString& text) {
    const QSignalBlocker blocker(field_);
    field_->setText(text);
}

void ElementSearchFieldStandIn::applyFilter(const QString& query) {
    filtered_.clear();
    for (std::size_t index = 0; index < items_.size(); ++index) {
        if (query.isEmpty() ||
            QString::fromStdString(items_[index].title).contains(query, Qt::CaseInsensitive)) {
            filtered_.push_back(index);
        }
    }
    select(filtered_.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

const ElementSearchItem* ElementSearchFieldStandIn::selectedItem() const {
    return selected_ ? &items_[filtered_[*selected_]] : nullptr;
}

void ElementSearchFieldStandIn::select(std::optional<std::size_t> position) {
    selected_ = position;
    refreshSummary();
    const auto* item = selectedItem();
    if (item != lastNotified_) {
        lastNotified_ = item;
        if (selectionChangeHandler) {
            selectionChangeHandler(item);
        }
    }
}

void ElementSearchFieldStandIn::refreshSummary() {
    const auto* item = selectedItem();
    summary_->setText(item ? QString::fromStdString(item->title + " · " + item->subtitle) +
                                 QString(" (%1/%2)").arg(*selected_ + 1).arg(filtered_.size())
                           : QString("No results"));
}

bool ElementSearchFieldStandIn::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        if (cancelHandler) {
            cancelHandler(true);
        }
        return true;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && !filtered_.empty()) {
        const std::size_t count = filtered_.size();
        const std::size_t current = selected_.value_or(0);
        select(key == Qt::Key_Down ? (current + 1) % count : (current + count - 1) % count);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedItem()) {
        if (auto activate = selectedItem()->activate) {
            activate();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ElementSearchPanelController::ElementSearchPanelController() {
    auto panel = std::make_unique<SearchPanel>();
    panel->setObjectName("TarvelloElementSearchPanel");
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setMinimumSize(240, int(elementSearchPanelHeight));
    panel->setMaximumSize(int(elementSearchPanelMaximumWidth), int(elementSearchPanelHeight));
    panel->resize(int(elementSearchPanelMaximumWidth), int(elementSearchPanelHeight));
    searchView_ = new ElementSearchFieldStandIn(panel.get());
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
        const auto pointer = platform::QtDisplays::screenRect(QRect(QCursor::pos(), QSize(1, 1)));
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
    searchView_->cancelHandler = [weak](bool giveFocusBack) {
        if (auto controller = weak.lock()) {
            controller->dismiss(giveFocusBack);
        }
    };
    searchView_->selectionChangeHandler = std::move(onSelectionChange);
    searchView_->setItems(std::move(items));
    searchView_->setSearchText({});
    searchView_->applyFilter({});
    searchView_->applyAppearance();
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
    searchView_->field().setFocus();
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
    searchView_->cancelHandler = nullptr;
    searchView_->selectionChangeHandler = nullptr;
    searchView_->setItems({});
    searchView_->setSearchText({});
    searchView_->applyFilter({});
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

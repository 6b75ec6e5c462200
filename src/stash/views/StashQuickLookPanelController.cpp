#include "stash/views/StashQuickLookPanelController.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/desktop/EventFlags.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "stash/StashItemActionServices.h"
#include "stash/StashOpenWithApplications.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

constexpr int headerHeight = 32;
constexpr int minimumOpenWidth = 112;
constexpr int maximumOpenWidth = 220;

// Closes on Escape; its controller tears the content down when it closes.
class StashQuickLookPanel final : public QWidget {
public:
    explicit StashQuickLookPanel(std::function<void()> willClose)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                               Qt::WindowTitleHint),
          willClose_(std::move(willClose)) {
        setObjectName("stashQuickLookPanel");
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (willClose_) {
            auto willClose = std::move(willClose_);
            willClose_ = nullptr;
            willClose();
        }
        QWidget::closeEvent(event);
    }

private:
    std::function<void()> willClose_;
};

std::string handlerTarget(const platform::URL& url) {
    return url.isFileURL() ? url.path() : url.absoluteString();
}

} // namespace

StashQuickLookContainerView::StashQuickLookContainerView(QWidget* parent)
    : QWidget(parent), content_(new QWidget(this)), openButton_(new QPushButton(this)) {
    openButton_->setObjectName("stashQuickLookOpenButton");
    openButton_->setFocusPolicy(Qt::NoFocus);
    setDefaultApplicationName(std::nullopt);
}

void StashQuickLookContainerView::setDefaultApplicationName(
    const std::optional<std::string>& name) {
    auto text =
        QString::fromStdString(name && !name->empty() ? "Open with " + *name : std::string("Open"));
    openButton_->setText(text);
    openButton_->setToolTip(text);
    int width = static_cast<int>(std::ceil(openButton_->sizeHint().width() + 20.0));
    int shown = std::clamp(width, minimumOpenWidth, maximumOpenWidth);
    openButton_->resize(shown, 24);
    if (shown < width) {
        // The button would clip a long title at both ends: cut it at the tail instead.
        auto metrics = openButton_->fontMetrics();
        int padding = width - metrics.horizontalAdvance(text);
        openButton_->setText(metrics.elidedText(text, Qt::ElideRight, shown - padding));
    }
    resizeEvent(nullptr);
}

void StashQuickLookContainerView::host(QWidget* view) {
    if (hosted_ && hosted_ != view) {
        hosted_->setParent(nullptr);
    }
    hosted_ = view;
    view->setParent(content_);
    view->setGeometry(content_->rect());
    view->show();
}

void StashQuickLookContainerView::clearHostedView() {
    if (hosted_) {
        hosted_->setParent(nullptr);
    }
    hosted_ = nullptr;
}

void StashQuickLookContainerView::resizeEvent(QResizeEvent*) {
    openButton_->move(width() - openButton_->width() - 8, (headerHeight - 24) / 2);
    content_->setGeometry(0, headerHeight, width(), std::max(height() - headerHeight, 0));
    if (hosted_) {
        hosted_->setGeometry(content_->rect());
    }
}

void StashQuickLookContainerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), platform::resolvedQColor(TarvelloPalette::sectionBackgroundColor(),
                                                      platform::widgetAppearance(*this)));
}

StashQuickLookPanelController& StashQuickLookPanelController::shared() {
    static auto* controller = new StashQuickLookPanelController;
    return *controller;
}

std::function<std::unique_ptr<StashWebView>()>& StashQuickLookPanelController::webViewFactory() {
    static std::function<std::unique_ptr<StashWebView>()> factory;
    return factory;
}

QSize StashQuickLookPanelController::panelSize(QSize visibleSize) {
    return {std::clamp(visibleSize.width() - 32, 360, 760),
            std::clamp(visibleSize.height() - 32, 260, 520)};
}

void StashQuickLookPanelController::beep() const {
    if (const auto& beep = StashItemActionServices::current().beep) {
        beep();
    }
}

void StashQuickLookPanelController::ensurePanel() {
    if (panel_) {
        return;
    }
    auto* panel = new StashQuickLookPanel([this] { tearDown(); });
    panel->resize(760, 520);
    container_ = new StashQuickLookContainerView(panel);
    container_->setGeometry(panel->rect());
    connect(&container_->openButton(), &QPushButton::clicked, this, [this] { openCurrentURL(); });
    panel_ = panel;
}

void StashQuickLookPanelController::show(const StashQuickLookPreview& preview,
                                         QWidget* sourceView) {
    ensurePanel();
    currentItemID_ = preview.itemID;
    panel_->setWindowTitle(QString::fromStdString(preview.title));
    // The preview and the Open button draw in the program's appearance, not the toolkit's.
    panel_->setPalette(platform::paletteFor(TarvelloSettings::resolvedAppearance()));
    const auto& url = preview.content.url;
    if (preview.content.kind == StashQuickLookPreviewContent::Kind::web) {
        auto* web = ensureWebView();
        if (!web) {
            beep();
            return;
        }
        currentOpenURL_ = url;
        container_->setDefaultApplicationName(stashDefaultApplicationDisplayName(url));
        web->load(url);
    } else {
        if (!ensurePreviewView(url, preview.shownText)) {
            beep();
            return;
        }
        currentOpenURL_ = url;
        container_->setDefaultApplicationName(stashDefaultApplicationDisplayName(url));
    }
    sourceItemView_ = dynamic_cast<StashQuickLookSource*>(sourceView) ? sourceView : nullptr;
    placePanel(sourceView);
    // The window manager hands the focus back to the Stash when the preview closes.
    if (auto* source = sourceView ? sourceView->window() : nullptr; source && source != panel_) {
        panel_->winId();
        panel_->windowHandle()->setTransientParent(source->windowHandle());
    }
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

platform::PreviewView*
StashQuickLookPanelController::ensurePreviewView(const platform::URL& url,
                                                 const std::optional<std::string>& shownText) {
    removeWebView();
    removePreviewView();
    platform::PreviewView::Options options;
    options.shownText = shownText;
    previewView_ = platform::PreviewView::make(url.path(), options);
    if (previewView_) {
        container_->host(previewView_.get());
    }
    return previewView_.get();
}

StashWebView* StashQuickLookPanelController::ensureWebView() {
    removePreviewView();
    if (webView_) {
        container_->host(&webView_->widget());
        return webView_.get();
    }
    const auto& factory = webViewFactory();
    webView_ = factory ? factory() : nullptr;
    if (webView_) {
        container_->host(&webView_->widget());
    }
    return webView_.get();
}

void StashQuickLookPanelController::removePreviewView() {
    if (previewView_) {
        if (container_ && container_->hostedView() == previewView_.get()) {
            container_->clearHostedView();
        }
        previewView_.reset();
    }
}

void StashQuickLookPanelController::removeWebView() {
    if (webView_) {
        webView_->stopLoading();
        if (container_ && container_->hostedView() == &webView_->widget()) {
            container_->clearHostedView();
        }
        webView_.reset();
    }
}

void StashQuickLookPanelController::placePanel(QWidget* sourceView) {
    QScreen* screen = sourceView && sourceView->window() ? sourceView->window()->screen() : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 900, 700);
    auto size = panelSize(visible.size());
    panel_->setFixedSize(size);
    container_->setGeometry(0, 0, size.width(), size.height());
    panel_->move(visible.center().x() - size.width() / 2, visible.center().y() - size.height() / 2);
}

bool StashQuickLookPanelController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !panel_) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != panel_) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                      Qt::MetaModifier)) == 0;
    if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        if (auto* source = dynamic_cast<StashQuickLookSource*>(sourceItemView_.data())) {
            source->moveFocusAndPreview(key->key() == Qt::Key_Down ? 1 : -1);
        }
        return true;
    }
    return false;
}

void StashQuickLookPanelController::openCurrentURL() {
    const auto& open = StashItemActionServices::current().openURL;
    if (!currentOpenURL_ || !open) {
        beep();
        return;
    }
    open(handlerTarget(*currentOpenURL_));
}

void StashQuickLookPanelController::closeIfShowing(const platform::UUID& itemID,
                                                   const platform::URL& url) {
    if (panel_ && currentItemID_ == itemID && currentOpenURL_ == url) {
        close();
    }
}

void StashQuickLookPanelController::close() {
    if (panel_) {
        panel_->close();
    }
}

void StashQuickLookPanelController::tearDown() {
    removePreviewView();
    removeWebView();
    if (container_) {
        container_->clearHostedView();
    }
    container_ = nullptr;
    panel_ = nullptr;
    currentItemID_.reset();
    currentOpenURL_.reset();
    sourceItemView_ = nullptr;
    qApp->removeEventFilter(this);
}

} // namespace tarvello

#include "performance/views/PerformanceDetailView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/DetailPanelChrome.h"
#include "foundation/views/SegmentButton.h"
#include "performance/sampling/PerformanceSystemSources.h"
#include "performance/views/PerformanceDetailTabs.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessIconCache.h"
#include "performance/views/PerformanceProcessOrdering.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"
#include "runtime/LaunchSwitches.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvello {

namespace {

namespace Tabs = PerformanceDetailTabs;
using Tab = PerformanceDetailTab;

constexpr int tabHeight = 28;
constexpr int lockButtonSide = 28;
// Inset of the content from the chrome's edges: leading/trailing, top, bottom.
constexpr int contentSide = 14;
constexpr int contentTop = 16;
constexpr int contentBottom = 14;

// One segment of the tab row: the tab's symbol in the middle.
class PerformanceTabButton final : public SegmentButton {
public:
    PerformanceTabButton(Tab tab, QWidget* parent) : SegmentButton(parent) {
        symbol_ =
            platform::SymbolImage::named(Tabs::symbolName(tab), 12, platform::FontWeight::semibold);
        if (symbol_) {
            symbol_->setAccessibilityDescription(std::string(Tabs::label(tab)));
        }
    }

    const std::optional<platform::SymbolImage>& symbol() const { return symbol_; }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override {
        if (!symbol_) {
            return;
        }
        auto size = symbol_->size();
        QRectF frame(bounds.center().x() - size.width() / 2,
                     bounds.center().y() - size.height() / 2, size.width(), size.height());
        const auto& device = painter.deviceTransform();
        if (device.type() > QTransform::TxScale || device.m11() != device.m22() ||
            !(device.m11() > 0) || painter.opacity() != 1 ||
            painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
            symbol_->draw(painter, frame, color);
            return;
        }
        // The outline is filled once per colour, scale and place within a pixel, into an image
        // that is then copied onto whole pixels: every repaint of the panel draws the tab row.
        auto scale = device.m11();
        auto origin = device.map(frame.topLeft());
        QPointF pixel(std::floor(origin.x()), std::floor(origin.y()));
        auto offset = (origin - pixel) / scale;
        std::array<double, 5> look{static_cast<double>(color.rgba()), scale, offset.x(), offset.y(),
                                   static_cast<double>(painter.renderHints().toInt())};
        if (look != imageLook_ || image_.isNull()) {
            QImage image(static_cast<int>(std::ceil((offset.x() + size.width()) * scale)),
                         static_cast<int>(std::ceil((offset.y() + size.height()) * scale)),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            QPainter imagePainter(&image);
            imagePainter.setRenderHints(painter.renderHints());
            symbol_->draw(imagePainter, QRectF(offset, size), color);
            imagePainter.end();
            image_ = std::move(image);
            imageLook_ = look;
        }
        painter.drawImage(device.inverted().map(pixel), image_);
    }

private:
    std::optional<platform::SymbolImage> symbol_;
    std::array<double, 5> imageLook_{};
    QImage image_;
};

} // namespace

const std::vector<PerformanceDetailTab>& PerformanceDetailView::processAvailableTabs() {
    static const auto tabs = Tabs::availableTabs(
        isDemoModeEnabled() || makeMachinePerformanceSources()->isBatteryInstalled());
    return tabs;
}

PerformanceDetailView::PerformanceDetailView(std::vector<PerformanceSnapshot> snapshots,
                                             QSize fixedSize,
                                             std::vector<PerformanceDetailTab> availableTabs)
    : fixedSize_(fixedSize), availableTabs_(std::move(availableTabs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(fixedSize_);
    refreshChromeAppearance();
    buildHierarchy();
    updateSnapshots(std::move(snapshots));
}

PerformanceDetailView::~PerformanceDetailView() = default;

void PerformanceDetailView::buildHierarchy() {
    contentContainer_ = new QWidget(this);
    // Capsule segments without a track.
    tabControl_ = new CapsuleTabControl(
        {.segmentWidth = static_cast<int>(Tabs::tabWidth), .height = tabHeight},
        [this](int segment) { handleTabControlChange(segment); }, contentContainer_);
    pageContainer_ = new QWidget(contentContainer_);
    lockToggleButton_ = new QToolButton(contentContainer_);
    lockToggleButton_->setAutoRaise(true);
    lockToggleButton_->setFocusPolicy(Qt::NoFocus);
    configureTabControl();
}

void PerformanceDetailView::configureTabControl() {
    for (auto tab : availableTabs_) {
        auto* button = new PerformanceTabButton(tab, tabControl_);
        tabControl_->addSegment(button, QString::fromUtf8(Tabs::label(tab).data()),
                                QString::fromStdString(Tabs::toolTip(tab)));
        tabButtons_.push_back(button);
    }
    selectSegment(activeTab_);
}

void PerformanceDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    contentContainer_->setGeometry(contentSide, contentTop, width() - 2 * contentSide,
                                   height() - contentTop - contentBottom);
    tabControl_->move(6, 0);
    lockToggleButton_->setGeometry(contentContainer_->width() - 6 - lockButtonSide,
                                   (tabHeight - lockButtonSide) / 2, lockButtonSide,
                                   lockButtonSide);
    pageContainer_->setGeometry(0, tabHeight + 10, contentContainer_->width(),
                                contentContainer_->height() - tabHeight - 10);
    if (currentPage_ && currentPage_->view) {
        currentPage_->view->setGeometry(pageContainer_->rect());
    }
}

void PerformanceDetailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    chrome_.paint(painter, QRectF(rect()));
}

void PerformanceDetailView::refreshChromeAppearance() {
    auto appearance = platform::widgetAppearance(*this);
    chrome_ =
        DetailPanelChrome::resolved(PerformancePalette::performanceChromeStrokeColor(), appearance);
    if (tabControl_) {
        tabControl_->update();
        for (auto* button : tabButtons_) {
            button->update();
        }
    }
    if (currentPage_ && currentPage_->refreshAppearance) {
        currentPage_->refreshAppearance();
    }
    update();
}

void PerformanceDetailView::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange) {
        refreshChromeAppearance();
    }
    QWidget::changeEvent(event);
}

std::optional<int> PerformanceDetailView::indexOf(PerformanceDetailTab tab) const {
    auto it = std::find(availableTabs_.begin(), availableTabs_.end(), tab);
    if (it == availableTabs_.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - availableTabs_.begin());
}

void PerformanceDetailView::selectSegment(PerformanceDetailTab tab) {
    tabControl_->selectIndex(indexOf(tab).value_or(0));
}

void PerformanceDetailView::handleTabControlChange(int segment) {
    if (segment < 0 || static_cast<std::size_t>(segment) >= availableTabs_.size()) {
        return;
    }
    // The control keeps the active segment selected: only another tab changes anything.
    if (auto tab = availableTabs_[static_cast<std::size_t>(segment)]; tab != activeTab_) {
        selectTab(tab);
    }
}

void PerformanceDetailView::selectTab(PerformanceDetailTab tab) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!indexOf(tab)) {
        return;
    }
    if (tab == activeTab_) {
        selectSegment(tab);
        return;
    }
    activeTab_ = tab;
    selectSegment(tab);
    if (activeTabDidChange) {
        activeTabDidChange(tab);
    }
    rebuildCurrentPage();
}

void PerformanceDetailView::rebuildCurrentPage() {
    if (currentPage_ && currentPage_->view) {
        currentPage_->view->setParent(nullptr);
        delete currentPage_->view;
    }
    auto page = std::make_unique<PerformancePagePresentation>(makePage(activeTab_));
    if (page->view) {
        page->view->setParent(pageContainer_);
        page->view->setGeometry(pageContainer_->rect());
        page->view->show();
    }
    currentPage_ = std::move(page);
}

void PerformanceDetailView::updateSnapshots(std::vector<PerformanceSnapshot> snapshots) {
    currentSnapshots_ = std::move(snapshots);
    if (currentPage_) {
        if (currentPage_->apply) {
            currentPage_->apply(currentSnapshots_);
        }
        return;
    }
    rebuildCurrentPage();
}

void PerformanceDetailView::resetState() {
    TARVELLO_CHECK_MAIN_THREAD();
    currentSnapshots_.clear();
    selectedDiskRegistryEntryID_.reset();
    diskProcessSortMode_ = PerformanceProcessDiskSortMode::lifetimeTotal;
    if (currentPage_ && currentPage_->view) {
        delete currentPage_->view;
    }
    currentPage_.reset();
    PerformanceProcessIconCache::shared().removeAllObjects();
}

std::optional<PerformanceDetailTab>
PerformanceDetailView::tabForKeyEquivalent(const platform::KeyInput& key) const {
    return Tabs::tabForKeyEquivalent(key.keyCode, key.modifierFlags,
                                     key.charactersIgnoringModifiers, activeTab_, availableTabs_);
}

bool PerformanceDetailView::performKeyEquivalent(const platform::KeyInput& key) {
    auto tab = tabForKeyEquivalent(key);
    if (!tab) {
        return false;
    }
    selectTab(*tab);
    return true;
}

void PerformanceDetailView::keyPressEvent(QKeyEvent* event) {
    if (performKeyEquivalent(platform::keyInputFromQt(*event))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::vector<PerformanceProcessSnapshot>
PerformanceDetailView::topProcesses(std::int64_t limit) const {
    return tarvello::topProcesses(currentSnapshots_, limit);
}

std::vector<PerformanceProcessSnapshot>
PerformanceDetailView::topMemoryProcesses(std::int64_t limit) const {
    return tarvello::topMemoryProcesses(currentSnapshots_, limit);
}

std::vector<PerformanceProcessSnapshot>
PerformanceDetailView::topGPUProcesses(std::int64_t limit) const {
    return tarvello::topGPUProcesses(currentSnapshots_, limit);
}

std::vector<PerformanceProcessSnapshot>
PerformanceDetailView::topNetworkProcesses(std::int64_t limit) const {
    return tarvello::topNetworkProcesses(currentSnapshots_, limit);
}

PerformancePagePresentation PerformanceDetailView::makePage(PerformanceDetailTab tab) {
    switch (tab) {
    case Tab::overview:
        return makeOverviewPage();
    case Tab::cpu:
        return makeCPUPage();
    case Tab::gpu:
        return makeGPUPage();
    case Tab::memory:
        return makeMemoryPage();
    case Tab::disk:
        return makeDiskPage();
    case Tab::network:
        return makeNetworkPage();
    case Tab::thermal:
        return makeThermalPage();
    case Tab::battery:
        return makeBatteryPage();
    }
    return {new QWidget, {}, {}};
}

} // namespace tarvello

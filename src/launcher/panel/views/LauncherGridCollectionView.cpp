#include "launcher/panel/views/LauncherGridCollectionView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/AppearancePalettes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvello {

LauncherGridCollectionViewItem::LauncherGridCollectionViewItem(std::string identifier,
                                                               QWidget* parent)
    : QWidget(parent), identifier_(std::move(identifier)) {}

QRectF launcherSectionMarkerFrame(int marker, int columns, const LauncherGridFlowLayout& metrics,
                                  const QRectF& bounds, bool flipped) {
    const int perRow = std::max(columns, 1);
    const int column = marker % perRow;
    const int row = marker / perRow;
    const double width = std::max(metrics.itemSize.width(), 0.0);
    const double height = std::max(metrics.itemSize.height(), 0.0);
    const auto& inset = metrics.sectionInset;

    const double cellLeft =
        bounds.left() + inset.left() + (width + metrics.minimumInteritemSpacing) * column;
    const double iconWidth = std::min(width, 60.0);
    const double iconRight = cellLeft + (width - iconWidth) / 2 + iconWidth;
    const double centre = std::min(
        std::max(bounds.left() + inset.left(), bounds.right() - inset.right()), iconRight + 6);

    const double cellTop = inset.top() + (height + metrics.minimumLineSpacing) * row;
    const double bandTop = cellTop + std::min(height, 1.0);
    const double bandHeight = std::min(std::max(height - std::min(height, 1.0), 0.0), 60.0);
    const double lineHeight = std::min(bandHeight, height / 2);
    const double lineTop = bandTop + (bandHeight - lineHeight) / 2;
    const double y = flipped ? bounds.top() + lineTop : bounds.bottom() - lineTop - lineHeight;
    return {centre - 0.5, y, 1, lineHeight};
}

// The marker line, above the cells, at a fraction of a point where it falls.
class LauncherGridCollectionView::MarkerLayer final : public QWidget {
public:
    explicit MarkerLayer(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setFrame(const QRectF& frame) {
        frame_ = frame;
        setGeometry(frame.toAlignedRect());
        update();
    }
    const QRectF& frame() const { return frame_; }
    platform::RGBAColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame_.translated(-QPointF(geometry().topLeft())),
                         platform::toQColor(color));
    }

private:
    QRectF frame_;
};

LauncherGridCollectionView::LauncherGridCollectionView(QWidget* parent)
    : QWidget(parent), markerLayer_(new MarkerLayer(this)) {
    markerLayer_->hide();
    refreshSectionMarkerColor();
}

void LauncherGridCollectionView::setFlowLayout(const LauncherGridFlowLayout& layout) {
    flowLayout_ = layout;
    layoutItems();
}

void LauncherGridCollectionView::registerItem(const std::string& identifier, ItemFactory factory) {
    factories_[identifier] = std::move(factory);
}

LauncherGridCollectionViewItem*
LauncherGridCollectionView::makeItem(const std::string& identifier) {
    // Oldest first, so a reload hands the cells out in the order it took them back.
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        auto* item = pool.front();
        pool.erase(pool.begin());
        return item;
    }
    const auto factory = factories_.find(identifier);
    return factory == factories_.end() ? nullptr : factory->second(*this);
}

void LauncherGridCollectionView::prepareItems(const std::string& identifier, int count) {
    const auto factory = factories_.find(identifier);
    if (factory == factories_.end()) {
        return;
    }
    auto& pool = reusable_[identifier];
    while (static_cast<int>(pool.size()) < count) {
        auto* item = factory->second(*this);
        item->hide();
        item->ensurePolished();
        pool.push_back(item);
    }
}

void LauncherGridCollectionView::reloadData() {
    const auto previous = std::move(shown_);
    for (auto* item : previous) {
        reusable_[item->reuseIdentifier()].push_back(item);
    }
    shown_.clear();
    const int count = dataSource_ ? std::max(dataSource_->numberOfItems(*this), 0) : 0;
    for (int index = 0; index < count; ++index) {
        shown_.push_back(&dataSource_->itemForIndex(*this, index));
    }
    layoutItems();
    // Cells shown again stay shown: hiding and showing every cell costs a keystroke dearly.
    for (auto* item : previous) {
        if (std::find(shown_.begin(), shown_.end(), item) == shown_.end()) {
            item->hide();
        }
    }
    for (auto* item : shown_) {
        item->show();
    }
    markerLayer_->raise();
    layoutSectionMarker();
}

LauncherGridCollectionViewItem* LauncherGridCollectionView::itemAt(int index) const {
    if (index < 0 || index >= numberOfItems()) {
        return nullptr;
    }
    return shown_[static_cast<std::size_t>(index)];
}

QRectF LauncherGridCollectionView::frameForItem(int index) const {
    const auto& layout = flowLayout_;
    const auto& inset = layout.sectionInset;
    const double step = layout.itemSize.width() + layout.minimumInteritemSpacing;
    const double usable = width() - inset.left() - inset.right() + layout.minimumInteritemSpacing;
    const int columns = step > 0 ? std::max(static_cast<int>(std::floor(usable / step)), 1) : 1;
    const int column = index % columns;
    const int row = index / columns;
    return {inset.left() + step * column,
            inset.top() + (layout.itemSize.height() + layout.minimumLineSpacing) * row,
            layout.itemSize.width(), layout.itemSize.height()};
}

std::optional<int> LauncherGridCollectionView::indexOfItemAt(QPointF point) const {
    for (int index = 0; index < numberOfItems(); ++index) {
        if (frameForItem(index).contains(point)) {
            return index;
        }
    }
    return std::nullopt;
}

void LauncherGridCollectionView::layoutItems() {
    for (int index = 0; index < numberOfItems(); ++index) {
        shown_[static_cast<std::size_t>(index)]->setGeometry(frameForItem(index).toRect());
    }
}

void LauncherGridCollectionView::layoutSectionMarker() {
    if (!sectionMarker) {
        markerLayer_->hide();
        return;
    }
    markerLayer_->setFrame(
        launcherSectionMarkerFrame(*sectionMarker, markerColumns, markerMetrics, QRectF(rect())));
    markerLayer_->raise();
    markerLayer_->show();
}

QWidget& LauncherGridCollectionView::sectionMarkerLayer() {
    return *markerLayer_;
}

std::optional<QRectF> LauncherGridCollectionView::sectionMarkerFrame() const {
    if (markerLayer_->isHidden()) {
        return std::nullopt;
    }
    return markerLayer_->frame();
}

void LauncherGridCollectionView::setSectionMarkerColor(platform::RGBAColor color) {
    markerLayer_->color = color;
    markerLayer_->update();
}

platform::RGBAColor LauncherGridCollectionView::sectionMarkerColor() const {
    return markerLayer_->color;
}

void LauncherGridCollectionView::refreshSectionMarkerColor() {
    setSectionMarkerColor(
        TarvelloSettings::resolvedCGColor(TarvelloPalette::sharedTranslucentLabelColor()));
}

void LauncherGridCollectionView::mousePressEvent(QMouseEvent* event) {
    const auto index = indexOfItemAt(event->position());
    if (index && !(isBackgroundIndex && isBackgroundIndex(*index))) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (onBackgroundClick) {
        onBackgroundClick();
    }
}

void LauncherGridCollectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
    layoutSectionMarker();
}

void LauncherGridCollectionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshSectionMarkerColor();
    }
}

} // namespace tarvello

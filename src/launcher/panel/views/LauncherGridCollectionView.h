#pragma once

#include "platform/core/Appearance.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One cell of a Launcher grid; the grid keeps cells that scroll away or are reloaded for reuse
// under their identifier.
class LauncherGridCollectionViewItem : public QWidget {
public:
    LauncherGridCollectionViewItem(std::string identifier, QWidget* parent);
    const std::string& reuseIdentifier() const { return identifier_; }

private:
    std::string identifier_;
};

// Where the grid's cells go, and where the marker between two sections is measured from.
struct LauncherGridFlowLayout {
    QSizeF itemSize{84, 90};
    QMarginsF sectionInset{8, 8, 8, 8};
    double minimumInteritemSpacing = 6;
    double minimumLineSpacing = 6;
    bool operator==(const LauncherGridFlowLayout&) const = default;
};

// The marker line that stands after item `marker` (counted in the items shown): 1 pt wide, 6 pt
// right of the item's icon area (at most the content's right edge) and centred on the upper
// part of the item. `flipped` bounds grow downwards, as views do here; otherwise the same band
// is measured down from the top edge at maxY. Zero columns count as one.
QRectF launcherSectionMarkerFrame(int marker, int columns, const LauncherGridFlowLayout& metrics,
                                  const QRectF& bounds, bool flipped = true);

// The paged grid of the Launcher: cells laid out row by row from the top left, a click on empty
// space (or on a cell it is told is background) reported to its owner, and a thin vertical
// section marker after one cell. Main thread.
class LauncherGridCollectionView final : public QWidget {
public:
    class DataSource {
    public:
        virtual ~DataSource() = default;
        virtual int numberOfItems(LauncherGridCollectionView& grid) = 0;
        // Made with `makeItem`.
        virtual LauncherGridCollectionViewItem& itemForIndex(LauncherGridCollectionView& grid,
                                                             int index) = 0;
    };
    using ItemFactory =
        std::function<LauncherGridCollectionViewItem*(LauncherGridCollectionView& parent)>;

    explicit LauncherGridCollectionView(QWidget* parent = nullptr);

    void setDataSource(DataSource* dataSource) { dataSource_ = dataSource; }
    const LauncherGridFlowLayout& flowLayout() const { return flowLayout_; }
    void setFlowLayout(const LauncherGridFlowLayout& layout);
    void registerItem(const std::string& identifier, ItemFactory factory);
    // A reused cell of that kind, or a new one; none for an unregistered identifier.
    LauncherGridCollectionViewItem* makeItem(const std::string& identifier);
    // Makes `count` hidden cells of that kind for later reloads, so that the first fill of a page
    // builds no widgets in its turn.
    void prepareItems(const std::string& identifier, int count);

    void reloadData();
    int numberOfItems() const { return static_cast<int>(shown_.size()); }
    LauncherGridCollectionViewItem* itemAt(int index) const;
    const std::vector<LauncherGridCollectionViewItem*>& visibleItems() const { return shown_; }
    QRectF frameForItem(int index) const;
    std::optional<int> indexOfItemAt(QPointF point) const;

    // A click that hits no cell, or a cell `isBackgroundIndex` calls background.
    std::function<void()> onBackgroundClick;
    std::function<bool(int index)> isBackgroundIndex;

    // The section marker; written together with its metrics by the owner.
    std::optional<int> sectionMarker;
    LauncherGridFlowLayout markerMetrics{QSizeF(0, 0), QMarginsF(0, 0, 0, 0), 0, 0};
    int markerColumns = 1;
    void layoutSectionMarker();
    QWidget& sectionMarkerLayer();
    std::optional<QRectF> sectionMarkerFrame() const;
    void setSectionMarkerColor(platform::RGBAColor color);
    platform::RGBAColor sectionMarkerColor() const;
    // The marker's colour again, under the interface style's appearance.
    void refreshSectionMarkerColor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class MarkerLayer;
    void layoutItems();

    DataSource* dataSource_ = nullptr;
    LauncherGridFlowLayout flowLayout_;
    std::map<std::string, ItemFactory> factories_;
    std::map<std::string, std::vector<LauncherGridCollectionViewItem*>> reusable_;
    std::vector<LauncherGridCollectionViewItem*> shown_;
    MarkerLayer* markerLayer_;
};

} // namespace tarvello

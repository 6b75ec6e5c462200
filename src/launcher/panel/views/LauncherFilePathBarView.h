#pragma once

#include "platform/core/Appearance.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

class LauncherIconView;
class LauncherTextLabel;

// One folder of the path bar: its icon and name, clickable, widening to its whole name under
// the pointer.
class LauncherFilePathSegmentView final : public QWidget {
public:
    LauncherFilePathSegmentView(const std::string& path, int compressionResistance,
                                QWidget* parent);

    std::function<void()> onClick;
    // The bar lays its segments out again, so a hovered one takes its whole name.
    std::function<void()> onHoverChange;
    LauncherTextLabel& label() { return *label_; }
    // How late the segment gives up width when the bar is short: its own priority, 750 while
    // hovered.
    int labelCompressionResistance() const { return labelCompressionResistance_; }
    int currentCompressionResistance() const {
        return isHovered_ ? 750 : labelCompressionResistance_;
    }
    bool isHovered() const { return isHovered_; }
    void setHovered(bool hovered);
    const std::optional<platform::RGBAColor>& layerBackgroundColor() const { return background_; }
    void refreshAppearance();

    int naturalWidth() const;
    int minimumWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    LauncherIconView* icon_;
    LauncherTextLabel* label_;
    int labelCompressionResistance_;
    bool isHovered_ = false;
    std::optional<platform::RGBAColor> background_;
};

// The breadcrumbs of the files tab: the folders from the root down to the selected item, each
// a clickable segment, chevrons between them. When the line is short the root-side names give
// way first and the item's own name last. Main thread.
class LauncherFilePathBarView final : public QWidget {
public:
    explicit LauncherFilePathBarView(QWidget* parent = nullptr);

    // Called with the folder of a clicked segment and whether it is the last one.
    std::function<void(const std::string& folderURL, bool isLastSegment)> onComponentClick;

    // None empties the bar; a URL that standardizes to the path shown changes nothing.
    void setURL(const std::optional<std::string>& url);
    const std::optional<std::string>& displayedPath() const { return displayedPath_; }
    const std::vector<LauncherFilePathSegmentView*>& segmentViews() const { return segments_; }
    const std::vector<LauncherIconView*>& chevronImageViews() const { return chevrons_; }
    void refreshAppearance();

    // 400 for the item itself, else 250 + index, at most 399.
    static int segmentPriority(int index, int count);
    // The name a folder shows: its last component; the root shows its volume's name.
    static std::string displayName(const std::string& path);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildSegments(const std::optional<std::string>& path);
    std::vector<QWidget*> arrangedViews() const;
    std::vector<double> fittedWidths() const;
    void applyWidths(const std::vector<double>& widths);
    void relayoutAnimated();

    std::vector<LauncherFilePathSegmentView*> segments_;
    std::vector<LauncherIconView*> chevrons_;
    std::optional<std::string> displayedPath_;
    std::vector<double> widths_;
};

} // namespace tarvello

#pragma once

#include "launcher/panel/LauncherSidebarCell.h"
#include "platform/core/Appearance.h"
#include "platform/desktop/Pasteboard.h"

#include <QDrag>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvello {

// The command sidebar's single-column table: rows of different heights drawn from their cells,
// a hovered row kept from the pointer, and the selection and hover drawn as rounded fills. The
// content view fills it and reacts through the callbacks. Main thread.
class LauncherCommandTableView final : public QWidget {
    using ReorderDrop = std::function<bool(const std::optional<std::string>& reorder, int row)>;

public:
    static constexpr double rowInsetX = 2;
    static constexpr double rowInsetY = 1;
    static constexpr double rowCornerRadius = 9;
    static constexpr double leadingImageSide = 14;
    static constexpr double badgeSide = 16;
    static constexpr double titleFontSize = 11.5;
    static constexpr double detailFontSize = 9.5;

    explicit LauncherCommandTableView(QWidget* parent = nullptr);

    std::function<void()> onBackgroundClick;
    std::function<void(int row)> onHoveredRowChanged;
    std::function<void()> onVisibleRowsChanged;
    // A click on a row: the table's action.
    std::function<void(int row)> onRowClicked;
    // Drag and drop: what a row drags (none: it does not), whether a drop between rows at
    // `row` is taken, and the drop itself. `reorder` is the drag's reorder string.
    std::function<std::optional<platform::PasteboardItem>(int row)> dragItemForRow;
    ReorderDrop validateDrop;
    ReorderDrop acceptDrop;
    // Runs a started drag to its end; tests replace it.
    std::function<void(QDrag& drag)> runDrag;

    // Replaces every row; the hovered row goes to -1 first, then follows the pointer again.
    void reloadData(std::vector<LauncherSidebarCell> cells);
    // One row's cell anew (its badge, an icon that arrived), without a reload.
    void reloadRow(int row, LauncherSidebarCell cell);
    void setLeadingImage(int row, QImage image);
    // The row's digit alone; redraws the row only when it changed.
    void setBadgeText(int row, std::optional<std::string> text);
    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    const LauncherSidebarCell* cell(int row) const;

    int hoveredRowIndex() const { return hoveredRowIndex_; }
    void setHoveredRowIndex(int row);
    // The row under the pointer becomes the hovered one; with `notify` the callback runs once
    // even when it did not change.
    void updateHoveredRowFromMouse(bool notify);

    std::optional<int> selectedRow() const { return selectedRow_; }
    // The row alone; none deselects everything.
    void selectRow(std::optional<int> row);
    // Section headers never draw a selection; the others only while the sidebar has focus.
    bool showsSelection() const { return showsSelection_; }
    void setShowsSelection(bool shows);
    bool showsHover() const { return showsHover_; }
    void setShowsHover(bool shows) { showsHover_ = shows; }

    // In the table's coordinates.
    QRect rectOfRow(int row) const;
    // -1 when the point hits no row.
    int rowAtPoint(QPoint point) const;
    // The rows inside the scroll view's visible part, in order.
    std::vector<int> visibleRowIndexes() const;
    void scrollRowToVisible(int row);
    // Origin at 0, the given width, and the rows' height or at least `minimumHeight`.
    void sizeToRows(int width, int minimumHeight);

    // The row boundary nearest to the point: where a dragged row would go.
    int dropRowAtPoint(QPoint point) const;
    // The gap drawn while a drop would land there; none when no drop is proposed.
    std::optional<int> dropGapRow() const { return dropGapRow_; }
    void setDropGapRow(std::optional<int> row);

    // Whether the row's title is cut off: none for a row that no longer shows `text`.
    std::optional<bool> isTitleTruncated(int row, const std::string& text) const;
    // The shortcut the row shows beside its title: all of it, its first key, or none.
    QString displayedShortcut(int row) const;

    // The rows painted since the view was made: what a repaint costs, for the benches.
    int paintedRowCount() const { return paintedRowCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A row's texts elided and shaped for one width of the row, placed from its top left: doing
    // that at every paint was most of what a scroll of the sidebar cost. One set with a badge
    // and one without, since badge mode moves the digits at every scroll.
    struct RowTexts {
        double width = 0;
        QFont titleFont;
        QFont detailFont;
        QPointF titleAt;
        QStaticText title;
        QPointF subtitleAt;
        QStaticText subtitle;
        QPointF shortcutAt;
        QStaticText shortcut;
    };
    struct Row {
        LauncherSidebarCell cell;
        int top = 0;
        int height = 0;
        QImage leadingImage;
        mutable std::array<std::optional<RowTexts>, 2> texts{}; // [badged]
    };
    void layoutRows();
    void beginDrag(int row);
    // The drop row a drag over `point` proposes, when the content view takes it.
    std::optional<int> acceptedDropRow(const QDropEvent& event) const;
    void repaintRow(int row);
    void paintRow(QPainter& painter, const Row& row, int index, platform::Appearance appearance);
    void paintCell(QPainter& painter, const Row& row, const QRectF& bounds,
                   platform::Appearance appearance);
    void paintDropGap(QPainter& painter, int row, platform::Appearance appearance);
    QRectF titleRect(const Row& row, const QRectF& bounds) const;
    QString shownShortcut(const Row& row, const QRectF& bounds) const;
    const RowTexts& textsOf(const Row& row, double width) const;
    void paintBadge(QPainter& painter, const QRectF& badge, const std::string& text) const;

    std::vector<Row> rows_;
    // The fonts of this paint, made once for all its rows: by title weight, then the detail's.
    std::array<QFont, 4> paintFonts_;
    // Digit badges as drawn: text, appearance, pixel ratio and the sub-pixel offset.
    mutable std::map<std::tuple<std::string, platform::Appearance, double, double, double>, QPixmap>
        badges_;
    int hoveredRowIndex_ = -1;
    int paintedRowCount_ = 0;
    std::optional<int> selectedRow_;
    std::optional<int> pressedRow_;
    QPoint pressPoint_;
    std::optional<int> dropGapRow_;
    bool showsSelection_ = false;
    bool showsHover_ = true;
};

} // namespace tarvello

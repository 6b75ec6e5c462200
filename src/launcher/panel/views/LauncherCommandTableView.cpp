#include "launcher/panel/views/LauncherCommandTableView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/InvertedBadgeDrawing.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PointerPosition.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/SymbolImage.h"

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

namespace P = TarvelloPalette;
using Weight = LauncherSidebarTitleWeight;

constexpr double leadingInset = 2;
constexpr double titleGap = 4;
constexpr double textGap = 8;
constexpr double badgeTrailing = 21;
constexpr double lineInset = 7;
constexpr double dimmedAlpha = 0.45;
constexpr double dropGapHeight = 3;

platform::FontWeight fontWeight(Weight weight) {
    switch (weight) {
    case Weight::regular:
        return platform::FontWeight::regular;
    case Weight::medium:
        return platform::FontWeight::medium;
    case Weight::semibold:
        break;
    }
    return platform::FontWeight::semibold;
}

QFont titleFont(Weight weight) {
    return platform::qFont(
        platform::systemFont(LauncherCommandTableView::titleFontSize, fontWeight(weight)));
}

QFont detailFont() {
    return platform::qFont(platform::systemFont(LauncherCommandTableView::detailFontSize,
                                                platform::FontWeight::medium));
}

QColor resolved(const platform::DynamicColor& color, platform::Appearance appearance,
                bool dimmed = false) {
    auto rgba = TarvelloSettings::resolvedCGColor(color, appearance);
    if (dimmed) {
        rgba.alpha = dimmedAlpha;
    }
    return platform::toQColor(rgba);
}

} // namespace

LauncherCommandTableView::LauncherCommandTableView(QWidget* parent) : QWidget(parent) {
    setObjectName("LauncherCommandTableView");
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    // Files leave as copies only: another program must never move the user's folder away.
    runDrag = [](QDrag& drag) { drag.exec(Qt::CopyAction, Qt::CopyAction); };
}

const LauncherSidebarCell* LauncherCommandTableView::cell(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    return &rows_[static_cast<std::size_t>(row)].cell;
}

void LauncherCommandTableView::layoutRows() {
    int top = 0;
    for (auto& row : rows_) {
        row.top = top;
        row.height = static_cast<int>(row.cell.height);
        top += row.height;
    }
}

void LauncherCommandTableView::reloadData(std::vector<LauncherSidebarCell> cells) {
    setHoveredRowIndex(-1);
    rows_.clear();
    rows_.reserve(cells.size());
    for (auto& cell : cells) {
        rows_.push_back({std::move(cell), 0, 0, {}});
    }
    layoutRows();
    if (selectedRow_ && *selectedRow_ >= numberOfRows()) {
        selectedRow_.reset();
    }
    update();
    updateHoveredRowFromMouse(true);
    if (onVisibleRowsChanged) {
        onVisibleRowsChanged();
    }
}

void LauncherCommandTableView::reloadRow(int row, LauncherSidebarCell cell) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    auto& stored = rows_[static_cast<std::size_t>(row)];
    if (stored.cell.leadingIconPath != cell.leadingIconPath) {
        stored.leadingImage = {};
    }
    auto unbadged = [](LauncherSidebarCell shown) {
        shown.badgeText.reset();
        return shown;
    };
    if (unbadged(stored.cell) != unbadged(cell)) {
        stored.texts = {};
    }
    stored.cell = std::move(cell);
    repaintRow(row);
}

void LauncherCommandTableView::setLeadingImage(int row, QImage image) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    rows_[static_cast<std::size_t>(row)].leadingImage = std::move(image);
    repaintRow(row);
}

void LauncherCommandTableView::setBadgeText(int row, std::optional<std::string> text) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    auto& cell = rows_[static_cast<std::size_t>(row)].cell;
    if (cell.isGroupHeader || cell.badgeText == text) {
        return;
    }
    cell.badgeText = std::move(text);
    repaintRow(row);
}

void LauncherCommandTableView::repaintRow(int row) {
    if (row >= 0 && row < numberOfRows()) {
        update(rectOfRow(row));
    }
}

void LauncherCommandTableView::setHoveredRowIndex(int row) {
    const int previous = hoveredRowIndex_;
    hoveredRowIndex_ = row;
    if (previous == row) {
        return;
    }
    repaintRow(previous);
    repaintRow(row);
    if (onHoveredRowChanged) {
        onHoveredRowChanged(row);
    }
}

void LauncherCommandTableView::updateHoveredRowFromMouse(bool notify) {
    int row = -1;
    const auto point =
        window() && isVisible() ? platform::knownPointerPosition(*this) : std::nullopt;
    if (point && rect().contains(*point) && visibleRegion().contains(*point)) {
        row = rowAtPoint(*point);
    }
    const bool changed = row != hoveredRowIndex_;
    setHoveredRowIndex(row);
    if (notify && !changed && onHoveredRowChanged) {
        onHoveredRowChanged(row);
    }
}

void LauncherCommandTableView::selectRow(std::optional<int> row) {
    if (row && (*row < 0 || *row >= numberOfRows())) {
        row.reset();
    }
    if (row == selectedRow_) {
        return;
    }
    if (selectedRow_) {
        repaintRow(*selectedRow_);
    }
    selectedRow_ = row;
    if (row) {
        repaintRow(*row);
    }
}

void LauncherCommandTableView::setShowsSelection(bool shows) {
    if (shows == showsSelection_) {
        return;
    }
    showsSelection_ = shows;
    if (selectedRow_) {
        repaintRow(*selectedRow_);
    }
}

QRect LauncherCommandTableView::rectOfRow(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return {};
    }
    const auto& stored = rows_[static_cast<std::size_t>(row)];
    return QRect(0, stored.top, width(), stored.height);
}

int LauncherCommandTableView::rowAtPoint(QPoint point) const {
    if (point.x() < 0 || point.x() >= width()) {
        return -1;
    }
    auto found = std::upper_bound(rows_.begin(), rows_.end(), point.y(),
                                  [](int y, const Row& row) { return y < row.top; });
    if (found == rows_.begin()) {
        return -1;
    }
    --found;
    if (point.y() >= found->top + found->height) {
        return -1;
    }
    return static_cast<int>(found - rows_.begin());
}

std::vector<int> LauncherCommandTableView::visibleRowIndexes() const {
    QRect visible = visibleRegion().boundingRect();
    if (auto* area =
            qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        visible = QRect(mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    }
    // Rows go down in order: the walk starts at the first that reaches into view.
    auto first = std::upper_bound(rows_.begin(), rows_.end(), visible.top(),
                                  [](int y, const Row& row) { return y < row.top + row.height; });
    std::vector<int> indexes;
    for (int row = static_cast<int>(first - rows_.begin());
         row < numberOfRows() && rows_[static_cast<std::size_t>(row)].top <= visible.bottom();
         ++row) {
        if (rectOfRow(row).intersects(visible)) {
            indexes.push_back(row);
        }
    }
    return indexes;
}

void LauncherCommandTableView::scrollRowToVisible(int row) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    if (auto* area =
            qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        const QRect target = rectOfRow(row);
        area->ensureVisible(target.center().x(), target.center().y(), 0, target.height() / 2);
    }
}

void LauncherCommandTableView::sizeToRows(int width, int minimumHeight) {
    const int rowsHeight = rows_.empty() ? 0 : rows_.back().top + rows_.back().height;
    setGeometry(0, 0, std::max(width, 1), std::max(rowsHeight, minimumHeight));
}

// The title comes first: the shortcut shows where it fits beside the whole title, else its first
// key alone ("Space" of "Space, Ctrl+Y"), else not at all (the row's tip still names it).
QString LauncherCommandTableView::shownShortcut(const Row& row, const QRectF& bounds) const {
    const auto& cell = row.cell;
    if (cell.shortcutText.empty()) {
        return {};
    }
    const QString full = QString::fromStdString(cell.shortcutText);
    const double leading = cell.hasLeadingImage() ? leadingInset + leadingImageSide + titleGap : 0;
    const double badgeLeading = bounds.right() - badgeTrailing - (cell.badgeText ? badgeSide : 0);
    const double room = badgeLeading - textGap - bounds.left() - leading;
    const double title = QFontMetricsF(titleFont(cell.titleWeight))
                             .horizontalAdvance(QString::fromStdString(cell.title));
    const QFontMetricsF metrics(detailFont());
    for (const auto& candidate : {full, full.section(QStringLiteral(", "), 0, 0)}) {
        if (title + textGap + metrics.horizontalAdvance(candidate) <= room) {
            return candidate;
        }
    }
    return {};
}

QString LauncherCommandTableView::displayedShortcut(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return {};
    }
    return shownShortcut(rows_[static_cast<std::size_t>(row)], QRectF(rectOfRow(row)));
}

QRectF LauncherCommandTableView::titleRect(const Row& row, const QRectF& bounds) const {
    const auto& cell = row.cell;
    const double leading = cell.hasLeadingImage() ? leadingInset + leadingImageSide + titleGap : 0;
    const double badgeLeading = bounds.right() - badgeTrailing - (cell.badgeText ? badgeSide : 0);
    double trailing = badgeLeading - textGap;
    if (const auto shortcut = shownShortcut(row, bounds); !shortcut.isEmpty()) {
        QFontMetricsF metrics(detailFont());
        trailing -= metrics.horizontalAdvance(shortcut) + textGap;
    }
    QFontMetricsF metrics(titleFont(cell.titleWeight));
    const double height = metrics.height();
    const double top =
        cell.subtitle.empty() ? bounds.center().y() - height / 2 : bounds.top() + lineInset;
    return QRectF(bounds.left() + leading, top, std::max(0.0, trailing - bounds.left() - leading),
                  height);
}

std::optional<bool> LauncherCommandTableView::isTitleTruncated(int row,
                                                               const std::string& text) const {
    const auto* shown = cell(row);
    if (!window() || !shown || shown->title != text) {
        return std::nullopt;
    }
    const auto& stored = rows_[static_cast<std::size_t>(row)];
    const auto area = titleRect(stored, QRectF(rectOfRow(row)));
    if (area.width() <= 0) {
        return std::nullopt;
    }
    QFontMetricsF metrics(titleFont(shown->titleWeight));
    return metrics.horizontalAdvance(QString::fromStdString(text)) > area.width();
}

void LauncherCommandTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto appearance = platform::widgetAppearance(*this);
    paintFonts_ = {titleFont(Weight::regular), titleFont(Weight::medium),
                   titleFont(Weight::semibold), detailFont()};
    // The region, not its bounding box: a hover moving far repaints its two rows only.
    for (int index = 0; index < numberOfRows(); ++index) {
        const QRect bounds = rectOfRow(index);
        if (event->region().intersects(bounds)) {
            paintRow(painter, rows_[static_cast<std::size_t>(index)], index, appearance);
            ++paintedRowCount_;
        }
    }
    if (dropGapRow_) {
        paintDropGap(painter, *dropGapRow_, appearance);
    }
}

// The place a dropped folder would take: an accent bar in the gap between two rows.
void LauncherCommandTableView::paintDropGap(QPainter& painter, int row,
                                            platform::Appearance appearance) {
    const int y = row < numberOfRows()
                      ? rectOfRow(row).top()
                      : (numberOfRows() > 0 ? rectOfRow(numberOfRows() - 1).bottom() + 1 : 0);
    const QRectF bar(lineInset, y - dropGapHeight / 2.0, width() - 2 * lineInset, dropGapHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(P::sharedAccentColor(), appearance));
    painter.drawRoundedRect(bar, dropGapHeight / 2.0, dropGapHeight / 2.0);
}

void LauncherCommandTableView::paintRow(QPainter& painter, const Row& row, int index,
                                        platform::Appearance appearance) {
    const QRectF bounds(rectOfRow(index));
    const bool isSelected = selectedRow_ == index;
    const bool drawsSelection = isSelected && showsSelection_ && !row.cell.isGroupHeader;
    std::optional<platform::DynamicColor> fill;
    if (drawsSelection) {
        fill = P::sharedAccentFillColor();
    } else if (!isSelected && showsHover_ && index == hoveredRowIndex_) {
        fill = P::faintWhiteColor();
    }
    if (fill) {
        QPainterPath path;
        path.addRoundedRect(bounds.adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY),
                            rowCornerRadius, rowCornerRadius);
        painter.fillPath(path, resolved(*fill, appearance));
    }
    paintCell(painter, row, bounds, appearance);
}

void LauncherCommandTableView::paintCell(QPainter& painter, const Row& row, const QRectF& bounds,
                                         platform::Appearance appearance) {
    const auto& cell = row.cell;
    const bool dimmed = !cell.isEnabled;
    if (cell.hasLeadingImage()) {
        const QRectF slot(bounds.left() + leadingInset, bounds.center().y() - leadingImageSide / 2,
                          leadingImageSide, leadingImageSide);
        if (!row.leadingImage.isNull()) {
            painter.drawImage(slot, row.leadingImage);
        } else if (cell.leadingSymbol) {
            if (auto symbol = platform::SymbolImage::named(*cell.leadingSymbol, 11,
                                                           platform::FontWeight::semibold)) {
                const auto& tint =
                    cell.leadingTint ? *cell.leadingTint : P::sharedSecondaryLabelColor();
                symbol->draw(painter, slot,
                             resolved(tint, appearance, dimmed && !cell.leadingTint));
            }
        }
    }
    const auto& texts = textsOf(row, bounds.width());
    const QPointF origin = bounds.topLeft();
    painter.setFont(texts.titleFont);
    painter.setPen(dimmed ? resolved(P::sharedSecondaryLabelColor(), appearance, true)
                          : resolved(P::sharedLabelColor(), appearance));
    painter.drawStaticText(origin + texts.titleAt, texts.title);
    painter.setFont(texts.detailFont);
    painter.setPen(resolved(P::sharedTertiaryLabelColor(), appearance, dimmed));
    if (!cell.subtitle.empty()) {
        painter.drawStaticText(origin + texts.subtitleAt, texts.subtitle);
    }
    if (!texts.shortcut.text().isEmpty()) {
        painter.drawStaticText(origin + texts.shortcutAt, texts.shortcut);
    }
    if (cell.badgeText) {
        const QRectF badge(bounds.right() - badgeTrailing - badgeSide,
                           bounds.center().y() - badgeSide / 2, badgeSide, badgeSide);
        paintBadge(painter, badge, *cell.badgeText);
    }
}

// Drawn once and then copied: badge mode draws ten at every scroll of the sidebar.
void LauncherCommandTableView::paintBadge(QPainter& painter, const QRectF& badge,
                                          const std::string& text) const {
    constexpr std::size_t mostKept = 64;
    const auto appearance = TarvelloSettings::resolvedAppearance();
    // Rendered into a picture, the painter's device is the widget, not what it draws to.
    const auto* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double scale = (target ? target : painter.device())->devicePixelRatioF();
    const QPointF whole(std::floor(badge.x()), std::floor(badge.y()));
    const QPointF offset = badge.topLeft() - whole;
    const auto key = std::tuple(text, appearance, scale, offset.x(), offset.y());
    auto found = badges_.find(key);
    if (found == badges_.end()) {
        if (badges_.size() >= mostKept) {
            badges_.clear();
        }
        const QSizeF side(badge.width() + 1, badge.height() + 1);
        QPixmap drawn((side * scale).toSize());
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::transparent);
        QPainter layer(&drawn);
        layer.setRenderHints(painter.renderHints());
        platform::performAsCurrentDrawingAppearance(
            appearance, [&] { drawInvertedBadge(layer, QRectF(offset, badge.size()), text, 10); });
        found = badges_.emplace(key, std::move(drawn)).first;
    }
    painter.drawPixmap(whole, found->second);
}

const LauncherCommandTableView::RowTexts& LauncherCommandTableView::textsOf(const Row& row,
                                                                            double width) const {
    const auto& cell = row.cell;
    const QFont& title = paintFonts_[static_cast<std::size_t>(cell.titleWeight)];
    const QFont& detail = paintFonts_.back();
    auto& texts = row.texts[cell.badgeText ? 1 : 0];
    if (texts && texts->width == width && texts->titleFont == title &&
        texts->detailFont == detail) {
        return *texts;
    }
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF detailMetrics(detail);
    auto laidOut = [](const QString& text, const QFont& font) {
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), font);
        return shaped;
    };
    const QRectF bounds(0, 0, width, row.height);
    const auto area = titleRect(row, bounds);
    RowTexts made;
    made.width = width;
    made.titleFont = title;
    made.detailFont = detail;
    // Centred in the title's rectangle, which is one line high.
    made.titleAt = QPointF(area.left(), area.center().y() - titleMetrics.height() / 2);
    made.title = laidOut(
        titleMetrics.elidedText(QString::fromStdString(cell.title), Qt::ElideRight, area.width()),
        title);
    const double badgeLeading = bounds.right() - badgeTrailing - (cell.badgeText ? badgeSide : 0);
    if (!cell.subtitle.empty()) {
        made.subtitleAt = QPointF(area.left(), area.bottom() + 1);
        const double subtitleWidth = std::max(0.0, badgeLeading - textGap - area.left());
        made.subtitle = laidOut(detailMetrics.elidedText(QString::fromStdString(cell.subtitle),
                                                         Qt::ElideRight, subtitleWidth),
                                detail);
    }
    if (const QString text = shownShortcut(row, bounds); !text.isEmpty()) {
        // On the title's baseline.
        const double baseline = area.top() + titleMetrics.ascent();
        made.shortcutAt = QPointF(badgeLeading - textGap - detailMetrics.horizontalAdvance(text),
                                  baseline - detailMetrics.ascent());
        made.shortcut = laidOut(text, detail);
    }
    texts = std::move(made);
    return *texts;
}

void LauncherCommandTableView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (pressedRow_ && (event->buttons() & Qt::LeftButton) &&
        (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        beginDrag(*std::exchange(pressedRow_, std::nullopt));
        return;
    }
    setHoveredRowIndex(rowAtPoint(point));
    QWidget::mouseMoveEvent(event);
}

void LauncherCommandTableView::beginDrag(int row) {
    const auto item = dragItemForRow ? dragItemForRow(row) : std::nullopt;
    if (!item) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(platform::makeDragMimeData(*item));
    const QRect bounds = rectOfRow(row);
    drag->setPixmap(grab(bounds));
    drag->setHotSpot(pressPoint_ - bounds.topLeft());
    QPointer<LauncherCommandTableView> self(this);
    runDrag(*drag);
    if (self) {
        setDropGapRow(std::nullopt);
        drag->deleteLater();
    }
}

int LauncherCommandTableView::dropRowAtPoint(QPoint point) const {
    for (int row = 0; row < numberOfRows(); ++row) {
        const QRect bounds = rectOfRow(row);
        if (point.y() < bounds.top() + bounds.height() / 2) {
            return row;
        }
    }
    return numberOfRows();
}

void LauncherCommandTableView::setDropGapRow(std::optional<int> row) {
    if (row == dropGapRow_) {
        return;
    }
    dropGapRow_ = row;
    update();
}

std::optional<int> LauncherCommandTableView::acceptedDropRow(const QDropEvent& event) const {
    if (!validateDrop || !event.mimeData()) {
        return std::nullopt;
    }
    const int row = dropRowAtPoint(event.position().toPoint());
    const auto reorder = platform::mimeDataString(
        *event.mimeData(), platform::PasteboardTypes::launcherSidebarReorder);
    if (!validateDrop(reorder, row)) {
        return std::nullopt;
    }
    return row;
}

void LauncherCommandTableView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void LauncherCommandTableView::dragMoveEvent(QDragMoveEvent* event) {
    const auto row = acceptedDropRow(*event);
    setDropGapRow(row);
    if (row) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LauncherCommandTableView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropGapRow(std::nullopt);
    QWidget::dragLeaveEvent(event);
}

void LauncherCommandTableView::dropEvent(QDropEvent* event) {
    const auto row = acceptedDropRow(*event);
    setDropGapRow(std::nullopt);
    const auto reorder =
        event->mimeData()
            ? platform::mimeDataString(*event->mimeData(),
                                       platform::PasteboardTypes::launcherSidebarReorder)
            : std::nullopt;
    if (row && acceptDrop && acceptDrop(reorder, *row)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LauncherCommandTableView::enterEvent(QEnterEvent* event) {
    setHoveredRowIndex(rowAtPoint(event->position().toPoint()));
    QWidget::enterEvent(event);
}

void LauncherCommandTableView::leaveEvent(QEvent* event) {
    setHoveredRowIndex(-1);
    QWidget::leaveEvent(event);
}

void LauncherCommandTableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int row = rowAtPoint(event->position().toPoint());
    if (row < 0) {
        selectRow(std::nullopt);
        pressedRow_.reset();
        if (onBackgroundClick) {
            onBackgroundClick();
        }
        return;
    }
    pressedRow_ = row;
    pressPoint_ = event->position().toPoint();
    if (!rows_[static_cast<std::size_t>(row)].cell.isGroupHeader) {
        selectRow(row);
    }
}

void LauncherCommandTableView::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressed = std::exchange(pressedRow_, std::nullopt);
    if (pressed && event->button() == Qt::LeftButton &&
        rowAtPoint(event->position().toPoint()) == *pressed && onRowClicked) {
        onRowClicked(*pressed);
    }
    QWidget::mouseReleaseEvent(event);
}

void LauncherCommandTableView::wheelEvent(QWheelEvent* event) {
    QWidget::wheelEvent(event);
    updateHoveredRowFromMouse(true);
}

void LauncherCommandTableView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateHoveredRowFromMouse(true);
}

bool LauncherCommandTableView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A row's own tool tip; rows that suppress theirs (menu commands) have the hover panel.
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAtPoint(help->pos());
        const auto* shown = cell(row);
        if (shown && shown->toolTip) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(*shown->toolTip), this,
                               rectOfRow(row));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace tarvello

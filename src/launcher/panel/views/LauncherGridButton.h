#pragma once

#include "launcher/panel/LauncherGridEntry.h"
#include "platform/core/Appearance.h"
#include "platform/ui/SymbolImage.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QDrag;

namespace tarvello {

class LauncherBadgeView;
class LauncherTextLabel;
class TarvelloNotificationBadgeView;

// A press or release on a tile as the grid reports it.
struct LauncherGridPointerEvent {
    int clickCount = 1;
    QPointF windowPosition;
};

// The picture of a tile: an image scaled to fit, or a symbol drawn in the label colour.
class LauncherIconView final : public QWidget {
public:
    explicit LauncherIconView(QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    void setImage(QImage image);
    const std::optional<platform::SymbolImage>& symbol() const { return symbol_; }
    // Drawn in `tint` (the label colour unless given) under the view's appearance.
    void setSymbol(std::optional<platform::SymbolImage> symbol,
                   const platform::DynamicColor* tint = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    std::optional<platform::SymbolImage> symbol_;
    const platform::DynamicColor* tint_ = nullptr;
};

// One tile of the Launcher grid: an 84 × 90 cell with a 60 pt icon, the title under it, a badge
// letter in badge mode, the application's notification badge, and the selection and pointer
// states. A click activates it; a file tile dragged 6 pt starts a copy drag of its file.
// Main thread.
class LauncherGridButton final : public QWidget {
public:
    using ActivateHandler =
        std::function<void(const LauncherGridEntry&, const LauncherGridPointerEvent&)>;
    using BeginDragHandler = std::function<bool(
        const LauncherGridEntry&, const LauncherGridPointerEvent&, LauncherGridButton&)>;
    // Runs a drag offering `actions` to its end; the program's runs the toolkit's drag loop.
    using DragRunner = std::function<void(QDrag& drag, Qt::DropActions actions)>;

    static constexpr double iconSide = 60;
    static constexpr double cornerRadius = 14;
    static constexpr double selectedBorderWidth = 1.5;
    static constexpr double dragThreshold = 6;

    // Which palette entries fill and outline a tile; null for clear.
    struct TileStyle {
        const platform::DynamicColor* background = nullptr;
        double borderWidth = 0;
        const platform::DynamicColor* borderColor = nullptr;
    };
    static TileStyle tileStyle(bool isKeyboardSelected, bool showsPointerState);

    explicit LauncherGridButton(QWidget* parent = nullptr);

    // `mayLoadIconNow` false: an icon not yet cached is loaded in the background and shown when
    // it comes, so that filling a page of new entries decodes no pictures in the turn.
    void configure(const LauncherGridEntry& entry, bool allowsDragging, bool mayLoadIconNow = true);
    const std::optional<LauncherGridEntry>& entry() const { return entry_; }

    ActivateHandler onActivate;
    BeginDragHandler onBeginDrag;

    bool allowsDragging() const { return allowsDragging_; }
    bool isKeyboardSelected() const { return isKeyboardSelected_; }
    void setKeyboardSelected(bool selected);
    bool allowsPointerHighlighting() const { return allowsPointerHighlighting_; }
    void setAllowsPointerHighlighting(bool allows);
    const std::optional<std::string>& badgeText() const { return badgeText_; }
    void setBadgeText(std::optional<std::string> text);
    const std::optional<std::string>& notificationBadgeText() const {
        return notificationBadgeText_;
    }
    void setNotificationBadgeText(std::optional<std::string> text);

    bool isHovered() const { return isHovered_; }
    bool isHighlighted() const { return isHighlighted_; }
    bool hasActiveDrag() const { return hasActiveDrag_; }
    void refreshHoverFromMouseLocation();
    void refreshAppearance();
    // Labels, badge, pointer state and layer again, as after a change of appearance.
    void refreshForAppearanceChange();
    // The colours the tile's layer has now.
    const std::optional<platform::RGBAColor>& layerBackgroundColor() const { return background_; }
    double layerBorderWidth() const { return borderWidth_; }

    LauncherIconView& iconView() { return *iconView_; }
    LauncherTextLabel& titleField() { return *titleField_; }
    LauncherTextLabel& subtitleField() { return *subtitleField_; }
    LauncherBadgeView& badgeLabel() { return *badgeLabel_; }
    TarvelloNotificationBadgeView& notificationBadgeView() { return *notificationBadgeView_; }

    // The process's way of running drags; tests finish them at once.
    static DragRunner& dragRunner();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void beginPress(QMouseEvent& event, int clickCount);
    void setHighlighted(bool highlighted);
    void setHovered(bool hovered);
    bool beginDrag(const LauncherGridPointerEvent& event);
    void showIcon(const LauncherGridEntry& entry, bool mayLoadNow);
    void updateBadgeLabel();
    void updateNotificationBadge();
    void layoutSubviews();

    LauncherIconView* iconView_;
    LauncherTextLabel* titleField_;
    LauncherTextLabel* subtitleField_;
    QWidget* runningIndicatorView_;
    TarvelloNotificationBadgeView* notificationBadgeView_;
    LauncherBadgeView* badgeLabel_;

    bool isHovered_ = false;
    bool isHighlighted_ = false;
    bool hasActiveDrag_ = false;
    std::optional<LauncherGridEntry> activeDraggingEntry_;
    std::optional<LauncherGridEntry> entry_;
    bool allowsDragging_ = false;
    bool isKeyboardSelected_ = false;
    bool allowsPointerHighlighting_ = true;
    std::optional<std::string> badgeText_;
    std::optional<std::string> notificationBadgeText_;

    // The press being followed, from its window location.
    std::optional<LauncherGridPointerEvent> press_;
    std::optional<platform::RGBAColor> background_;
    double borderWidth_ = 0;
    std::optional<platform::RGBAColor> borderColor_;
};

} // namespace tarvello

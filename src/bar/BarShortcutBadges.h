#pragma once

#include "bar/TarvelloShortcutBadgePanel.h"
#include "bar/TarvelloShortcutBadgeView.h"
#include "platform/desktop/Geometry.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// A bar's key badges: one badge view per item that ever had a label and still exists, held
// by the item weakly, in a click-through panel 24 points high that floats 2 points above the
// bar as its child window. Each badge is centred over its item (or the anchor part of it) and
// kept 4 points inside the bar's ends. Main thread.
class BarShortcutBadges final {
public:
    static constexpr double panelHeight = 24;
    static constexpr double panelGap = 2;
    static constexpr double badgeY = 3;
    static constexpr double edgeInset = 4;

    explicit BarShortcutBadges(QWidget& bar);
    ~BarShortcutBadges();
    BarShortcutBadges(const BarShortcutBadges&) = delete;
    BarShortcutBadges& operator=(const BarShortcutBadges&) = delete;

    // Makes the target's entry, or only changes its anchor (in the target's coordinates; none
    // or an empty one: the whole target).
    void ensureEntry(QWidget& target, std::optional<QRectF> anchor);
    // The window list's presenter: a label (none clears it) over the anchor; nothing for a
    // target without an entry that gets no label.
    void present(QWidget& target, const std::optional<std::string>& label,
                 std::optional<QRectF> anchor);
    // Empties and hides the target's badge, keeping its entry.
    void clear(QWidget& target);
    // Drops the target's entry and its badge view.
    void remove(QWidget& target);

    // Places or hides every badge, and shows the panel over `barFrame` (y up) while the bar is
    // visible and some badge shows.
    void layout(const platform::ScreenRect& barFrame);
    // Moves a panel that exists to the bar's new frame.
    void placePanel(const platform::ScreenRect& barFrame);
    // Detaches the panel from the bar and puts it away.
    void hidePanel();

    // The panel's frame for a bar's frame, both y up.
    static platform::ScreenRect panelFrame(const platform::ScreenRect& barFrame);
    // The badge's x for an anchor centred at `middle` of a bar `width` wide.
    static double badgeX(double middle, double width);

    TarvelloShortcutBadgeView* badge(const QWidget& target) const;
    TarvelloShortcutBadgePanel* panel() const { return panel_.get(); }
    TarvelloShortcutBadgeOverlayView& overlayView() const { return *overlay_; }
    bool isPanelAttached() const { return panel_ && panel_->parentWindow() == &bar_; }
    std::size_t entryCount() const { return entries_.size(); }

private:
    struct Entry {
        QPointer<TarvelloShortcutBadgeView> label;
        QPointer<QWidget> target;
        std::optional<QRectF> anchor;
    };

    Entry& entry(QWidget& target);
    TarvelloShortcutBadgePanel& makePanel(const platform::ScreenRect& barFrame);
    void attachPanel();
    void placeBadge(Entry& entry);

    QWidget& bar_;
    // Until the panel exists the overlay has no parent; then the panel owns it.
    QPointer<TarvelloShortcutBadgeOverlayView> overlay_;
    std::unique_ptr<TarvelloShortcutBadgePanel> panel_;
    std::map<const QWidget*, Entry> entries_;
};

} // namespace tarvello

#pragma once

#include <QWidget>

namespace tarvello {

// The content of a badge panel: no point of it, or of its badges, takes a click, so clicks
// reach whatever lies below. Main thread.
class TarvelloShortcutBadgeOverlayView final : public QWidget {
    Q_OBJECT

public:
    explicit TarvelloShortcutBadgeOverlayView(QWidget* parent = nullptr);
};

// A frameless panel above every window that never becomes active or takes the keyboard and
// lets clicks through: the bars float their key badges in one. Main thread.
class TarvelloShortcutBadgePanel final : public QWidget {
    Q_OBJECT

public:
    TarvelloShortcutBadgePanel();

    static constexpr bool canBecomeKeyWindow() { return false; }
    static constexpr bool canBecomeMainWindow() { return false; }

    // Shown just above `parent` and kept above it; none lets it go.
    void setParentWindow(QWidget* parent);
    QWidget* parentWindow() const { return parentWindow_; }

private:
    QWidget* parentWindow_ = nullptr;
};

} // namespace tarvello

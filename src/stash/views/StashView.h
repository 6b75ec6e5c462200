#pragma once

#include "foundation/views/PassivePanelButton.h"
#include "platform/core/NotificationCenter.h"
#include "platform/fs/URL.h"
#include "stash/StashItem.h"
#include "stash/StashOpenWithApplications.h"
#include "stash/StashQuickLookPreviewFileStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QString;

namespace tarvello {

// The bar's Stash button: a tray with the shelf's count in its trailing 34-point square, which
// takes dropped files, links and text onto the shelf and carries the item actions the Stash
// detail invokes. Clicks reach the bar, which toggles the detail. Main thread.
class StashView final : public PassivePanelButton {
    Q_OBJECT

public:
    explicit StashView(QWidget* parent = nullptr);
    ~StashView() override;

    // Written by the bar when it attaches to a screen.
    std::optional<std::uint32_t> displayID;
    // Set by the detail panel host while the Stash detail shows from this button.
    bool isDetailPresented = false;
    // Called after every change of the shelf.
    std::function<void()> itemsDidChangeHandler;
    // Closes the Stash detail when it shows from this button's bar and is not locked.
    std::function<void()> dismissStashDetailIfShown;

    bool isStashEnabled() const { return isStashEnabled_; }
    void setStashEnabled(bool enabled);
    void refreshAppearance() { update(); }
    bool isDropTargeted() const { return isDropTargeted_; }
    bool isHovered() const { return isHovered_; }
    bool isHighlighted() const;
    StashQuickLookPreviewFileStore& quickLookPreviewFileStore() { return previewStore_; }
    // What the button shows: "tray" or "tray.full", and the shelf's count (empty: no badge) in
    // its frame inside the view.
    const char* symbolName() const;
    QString badgeText() const;
    QRectF badgeFrame() const;
    // The visible square at the view's right edge; the rest of the view passes events on.
    QRectF buttonRect() const;

    // The item actions of the detail's rows.
    std::optional<StashItem> findStashItem(const platform::UUID& identifier) const;
    void openItem(const StashItem& item);
    std::vector<StashOpenApplicationOption> openWithApplicationOptions(const StashItem& item);
    void openItemWithApplication(const StashItem& item, const platform::URL& applicationURL);
    void quickLookStashItem(const platform::UUID& identifier, QWidget* sourceView);
    void pasteItem(const StashItem& item);

    // Whether a drag of `data` at `globalPosition` may drop here.
    bool canAcceptDrag(const QMimeData& data, QPointF globalPosition) const;

    static constexpr double pasteKeystrokeDelay = 0.08;

protected:
    bool hitButton(const QPoint& position) const override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isOnButton(QPointF position) const;
    void setHovered(bool hovered);
    void setDropTargeted(bool targeted);
    void pruneQuickLookPreviews();
    std::optional<StashQuickLookPreview> makePreview(const StashItem& item);
    void beep() const;

    StashQuickLookPreviewFileStore previewStore_;
    platform::ObserverToken stashStoreObserver_;
    platform::ObserverToken clipboardStoreObserver_;
    bool isDropTargeted_ = false;
    bool isHovered_ = false;
    bool isStashEnabled_ = true;
};

} // namespace tarvello

#pragma once

#include "stash/StashItem.h"
#include "stash/StashOpenWithApplications.h"
#include "stash/views/StashQuickLookPanelController.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace tarvello {

namespace platform {
struct MenuModel;
}

// One row of the Stash detail's lists: the item's icon, its title and the icon of the
// application it came from. It takes the keyboard focus, opens on a double click or Return,
// previews on Space, removes on Delete, walks with the arrows, drags out a copy and has a
// context menu; every action goes to a handler the list sets. Main thread.
class StashItemView final : public QWidget, public StashQuickLookSource {
public:
    static constexpr int titleLimit = 160;

    explicit StashItemView(StashItem item, QWidget* parent = nullptr);

    const StashItem& item() const { return item_; }
    // The title on one line, cleaned and at most 160 characters.
    const std::string& displayTitle() const { return displayTitle_; }

    std::function<void(const StashItem&)> openHandler;
    std::function<std::vector<StashOpenApplicationOption>(const StashItem&)>
        openWithApplicationsProvider;
    std::function<void(const StashItem&, const platform::URL& applicationURL)>
        openWithApplicationHandler;
    // None: the row offers no removal.
    std::function<void(const StashItem&)> removeHandler;
    std::function<void(const StashItem&, StashItemView& row)> quickLookHandler;
    std::function<void(StashItemView& row, int step)> focusMoveHandler;
    std::function<void(StashItemView& row)> focusRequestHandler;
    // The first entry of the context menu; clipboard rows read "Paste".
    std::string primaryActionTitle = "Open";

    bool isHovered() const { return isHovered_; }
    void setHovered(bool hovered);
    // Focused in its panel (also while Quick Look is the active window), or hovered while no
    // other row has the focus.
    bool isEmphasized() const;
    void refreshAppearance() { update(); }
    void requestFocus();
    bool moveFocusAndPreview(int step) override;

    std::shared_ptr<platform::MenuModel> makeContextMenu();
    void showContextMenu(QPointF position);
    // What a drag out carries: one entry with every type of the item.
    std::unique_ptr<QMimeData> makeDragData() const;

    // Runs a drag of this row; tests replace it.
    using DragRunner = std::function<void(QMimeData* data, StashItemView& row)>;
    static DragRunner& dragRunner();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool isPanelFocus() const;
    bool isAnotherRowFocused() const;
    void open();
    void quickLook();

    StashItem item_;
    std::string displayTitle_;
    bool isHovered_ = false;
    std::optional<QPointF> pressPosition_;
};

} // namespace tarvello

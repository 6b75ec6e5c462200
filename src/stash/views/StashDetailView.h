#pragma once

#include "foundation/views/DetailPanelChrome.h"
#include "keyboard/KeyShortcuts.h"
#include "platform/core/NotificationCenter.h"
#include "stash/StashDetailFocus.h"
#include "stash/StashDetailTab.h"
#include "stash/StashItem.h"
#include "stash/StashOpenWithApplications.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMimeData;
class QScrollArea;
class QVBoxLayout;

namespace tarvello {

class PerformanceInsetRoundedView;
class StashDetailTabControl;
class StashItemView;
class StashNotesEditor;
class TarvelloLabel;

// The Stash detail: the Stash, Clipboard and Notes tabs with a count and the lock toggle, the
// rows of the shelf and of the clipboard history, the quick note, and a drop target for the
// shelf. It knows no store: actions go to its handlers. Main thread.
class StashDetailView final : public QWidget {
public:
    static constexpr int width = 448;
    static constexpr int height = 574;
    static constexpr int rowHeight = 38;
    static constexpr int rowSpacing = 6;

    struct Handlers {
        std::function<void(const platform::UUID&)> open;
        std::function<std::vector<StashOpenApplicationOption>(const platform::UUID&)>
            openWithApplications;
        std::function<void(const platform::UUID&, const platform::URL&)> openWithApplication;
        std::function<void(const platform::UUID&)> remove;
        std::function<void(const platform::UUID&, QWidget& row)> quickLook;
        std::function<void(const StashItem&)> clipboardPaste;
        std::function<std::vector<StashOpenApplicationOption>(const StashItem&)>
            clipboardOpenWithApplications;
        std::function<void(const StashItem&, const platform::URL&)> clipboardOpenWithApplication;
        std::function<void(const StashItem&, QWidget& row)> clipboardQuickLook;
        std::function<bool(const QMimeData&)> canAcceptDrop;
        std::function<bool(const QMimeData&)> drop;
        std::function<void(bool targeted)> dragTarget;
        // The clipboard history's items, read afresh (the history polls first).
        std::function<std::vector<StashItem>()> clipboardItems;
        // Stores the note; none: the note is not kept (demo).
        std::function<void(const std::string&)> saveNote;
    };

    StashDetailView(Handlers handlers, std::unique_ptr<QAbstractButton> lockToggleButton,
                    std::string initialNote, QWidget* parent = nullptr);
    ~StashDetailView() override;

    // Presentation: begun by the host before it shows the detail, ended when it hides it.
    void beginPresentation();
    void endPresentation();
    bool isPresentationActive() const { return isPresentationActive_; }

    void setStashItems(std::vector<StashItem> items);
    void reloadClipboardItems(bool restoringFocus);
    void selectTab(StashDetailTab tab);
    void applyAppearance();

    // Keys the host offers: edit commands on the Notes tab, then the tab shortcuts.
    bool handleKeyEquivalent(std::uint16_t keyCode, std::uint64_t flags,
                             std::optional<std::string_view> characters);
    bool performEditCommand(StandardEditCommand command);
    void restoreKeyboardFocus();

    StashDetailTab activeTab() const { return activeTab_; }
    const std::vector<StashItem>& stashItems() const { return stashItems_; }
    const std::vector<StashItem>& clipboardItems() const { return clipboardItems_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    QAbstractButton& lockToggleButton() const { return *lockToggleButton_; }
    StashDetailTabControl& tabControl() const { return *tabControl_; }
    TarvelloLabel& countLabel() const { return *countLabel_; }
    StashNotesEditor& notesEditor() const { return *notesEditor_; }
    QWidget& notesPlaceholder() const;
    QWidget& emptyLabel(StashDetailTab tab) const;
    PerformanceInsetRoundedView& card(StashDetailTab tab) const;
    // The rows of the active tab, in order.
    std::vector<StashItemView*> visibleRows() const;
    std::vector<StashItemView*> rows(StashDetailTab tab) const;

    // The rows' arrow keys and focus requests.
    void moveRowFocus(StashItemView& row, int step);
    void focusRow(StashItemView& row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void installSubviews();
    void rebuildRows(StashDetailTab tab);
    void configureRow(StashItemView& row, bool isClipboard);
    void applyActiveTab();
    void updateCountLabel();
    void updateDropHighlight();
    void setDropTargeted(bool targeted);
    bool acceptsDrag(const QMimeData* data) const;
    void refreshRowStates();
    void focusView();
    StashItemView* focusedRow() const;
    StashDetailFocusRestoreContext captureFocusRestoreContext() const;
    void restoreFocus(const std::optional<StashDetailFocusRestoreContext>& context);
    void commitNote();
    void applyBoundedNotesText();
    bool isNotesEditorFocused() const;
    void focusNotesEditor();

    Handlers handlers_;
    QAbstractButton* lockToggleButton_;
    DetailPanelChrome chrome_;
    StashDetailTabControl* tabControl_ = nullptr;
    TarvelloLabel* countLabel_ = nullptr;
    PerformanceInsetRoundedView* cards_[stashDetailTabCount] = {};
    QVBoxLayout* rowStacks_[2] = {};
    TarvelloLabel* emptyLabels_[2] = {};
    StashNotesEditor* notesEditor_ = nullptr;
    TarvelloLabel* notesPlaceholder_ = nullptr;
    std::vector<StashItem> stashItems_;
    std::vector<StashItem> clipboardItems_;
    StashDetailTab activeTab_ = StashDetailTab::stash;
    bool isDropTargeted_ = false;
    bool isPresentationActive_ = false;
    bool isApplyingBoundedNotesEdit_ = false;
};

} // namespace tarvello

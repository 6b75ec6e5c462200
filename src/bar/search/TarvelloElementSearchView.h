#pragma once

#include "keyboard/ElementSearchItem.h"
#include "platform/core/Appearance.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace tarvello {

class ElementSearchChip;

// The commands of the search field's keys.
enum class ElementSearchCommand {
    moveLeft,
    moveUp,
    moveRight,
    moveDown,
    insertNewline,
    cancelOperation
};

// Element search as the user sees it: a query field followed by a row of result chips, one per
// matching element. Typing filters the chips, the arrows move the selection with wrap-around,
// Return activates the selected element, Escape cancels. Each bar holds one, and so does the
// search panel of Dock Launcher Only mode. The field brings back the keyboard input source the
// user last searched with. Main thread.
class TarvelloElementSearchView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double fieldWidth = 220;
    static constexpr double margin = 10;
    static constexpr double chipSpacing = 6;
    // Room kept beside a chip scrolled into view.
    static constexpr double scrollMargin = 18;

    explicit TarvelloElementSearchView(QWidget* parent = nullptr);

    // What a host does to show it: these items and handlers, an empty query, every item listed.
    void present(std::vector<ElementSearchItem> items, ElementSearchCancelHandler cancel,
                 ElementSearchSelectionHandler selectionChange);
    // What a host does after hiding it: no handlers, no items, no query.
    void dropItems();

    void applyFilter(const std::string& query);
    // Focuses the field and selects the input source last used for searching, now and once
    // more on the next turn (an application switch may select another meanwhile).
    void focusSearchField();
    // Remembers the input source in use while the field has the keyboard.
    void saveSelectedInputSource();
    // True when the command was the view's to handle.
    bool handleCommand(ElementSearchCommand command);
    // A click on the chip at that position: selects it (when it exists) and activates.
    void selectChip(std::size_t position);
    bool activateSelectedItem();

    ElementSearchCancelHandler onCancel;
    ElementSearchSelectionHandler onSelectionChange;
    // The system beep of Return without a match.
    std::function<void()> beep;
    // Rounds the ground's corners, for a host with rounded edges of its own.
    double cornerRadius = 0;

    QLineEdit& searchField() const { return *searchField_; }
    QScrollArea& scrollView() const { return *scrollView_; }
    QWidget& chipsStack() const { return *chipsStack_; }
    QLabel& emptyLabel() const { return *emptyLabel_; }
    const std::vector<ElementSearchItem>& items() const { return items_; }
    const std::vector<std::size_t>& filteredIndices() const { return filteredIndices_; }
    const std::vector<ElementSearchChip*>& chips() const { return chips_; }
    std::size_t selectedIndex() const { return selectedIndex_; }
    std::optional<std::size_t> lastNotifiedItemIndex() const { return lastNotifiedItemIndex_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutParts();
    void applyAppearance();
    void resolveColors(platform::Appearance appearance);
    void rebuildChips();
    void updateChipSelection();
    void scrollSelectedChipToVisible();
    void notifySelectionChange();
    void moveSelection(int step);
    void selectStoredInputSource();

    QLineEdit* searchField_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    QWidget* chipsStack_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    std::vector<ElementSearchItem> items_;
    std::vector<std::size_t> filteredIndices_;
    std::vector<ElementSearchChip*> chips_;
    std::size_t selectedIndex_ = 0;
    std::optional<std::size_t> lastNotifiedItemIndex_;
    std::optional<platform::Appearance> appliedAppearance_;
};

} // namespace tarvello

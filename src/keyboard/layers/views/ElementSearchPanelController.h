#pragma once

#include "keyboard/ElementSearchItem.h"
#include "platform/desktop/Geometry.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;

namespace tarvello {

// A minimal element search field until the bar's own arrives: a text field that filters the
// items by title, Up and Down to move the selection, Return to choose, Escape to cancel.
class ElementSearchFieldStandIn final : public QWidget {
public:
    explicit ElementSearchFieldStandIn(QWidget* parent = nullptr);

    std::function<void(bool)> cancelHandler;
    std::function<void(const ElementSearchItem*)> selectionChangeHandler;

    void setItems(std::vector<ElementSearchItem> items);
    void setSearchText(const QString& text);
    // Keeps the items whose title holds the query (all for an empty one) and selects the first.
    void applyFilter(const QString& query);
    const std::vector<std::size_t>& filteredIndices() const { return filtered_; }
    const ElementSearchItem* selectedItem() const;
    QLineEdit& field() { return *field_; }
    // Text colours and fonts of the appearance the interface style resolves.
    void applyAppearance();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void select(std::optional<std::size_t> position);
    void refreshSummary();

    QLineEdit* field_ = nullptr;
    QLabel* summary_ = nullptr;
    std::vector<ElementSearchItem> items_;
    std::vector<std::size_t> filtered_;
    std::optional<std::size_t> selected_; // position in `filtered_`
    const ElementSearchItem* lastNotified_ = nullptr;
};

// The floating search panel of Dock Launcher Only mode, 12 pt below the top of a display.
// At most one cancel handler is pending; it is called once when the panel closes. Main thread.
class ElementSearchPanelController final
    : public std::enable_shared_from_this<ElementSearchPanelController> {
public:
    ElementSearchPanelController();
    ~ElementSearchPanelController();

    // `visibleFrame`: of the display to use; none picks the pointer's, else the first display.
    void present(std::vector<ElementSearchItem> items,
                 std::optional<platform::ScreenRect> visibleFrame,
                 std::function<void(bool)> onCancel,
                 std::function<void(const ElementSearchItem*)> onSelectionChange);
    void dismiss(bool giveFocusBack);
    // The panel lost the keyboard to another application.
    void windowDidResignKey();

    bool isPresented() const { return isPresented_; }
    QWidget& panel() { return *panel_; }
    ElementSearchFieldStandIn& searchView() { return *searchView_; }

private:
    std::unique_ptr<QWidget> panel_;
    ElementSearchFieldStandIn* searchView_ = nullptr;
    std::function<void(bool)> onCancel_;
    bool isDismissing_ = false;
    bool isPresented_ = false;
};

} // namespace tarvello

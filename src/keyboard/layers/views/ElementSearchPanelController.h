#pragma once

#include "keyboard/ElementSearchItem.h"
#include "platform/desktop/Geometry.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

class TarvelloElementSearchView;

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
    TarvelloElementSearchView& searchView() { return *searchView_; }

private:
    std::unique_ptr<QWidget> panel_;
    TarvelloElementSearchView* searchView_ = nullptr;
    std::function<void(bool)> onCancel_;
    bool isDismissing_ = false;
    bool isPresented_ = false;
};

} // namespace tarvello

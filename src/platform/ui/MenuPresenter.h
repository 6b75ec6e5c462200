#pragma once

#include "platform/core/ServiceSlot.h"

#include <QPointF>
#include <QSizeF>

#include <memory>

class QWidget;

namespace tarvello::platform {

struct MenuModel;

// Shows menus. The program's is `QtMenuPresenter`; tests install a `RecordingMenuPresenter`,
// which shows nothing and lets the test choose. Main thread.
class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;

    // Shows `menu` with its top-left corner at `point` (in `view`'s coordinates, y down) and
    // returns at once. The menu's `willOpen` runs as it opens; when it closes, its `didClose`
    // runs and then the action of the chosen item, if any. A menu shown while another is open
    // closes the other first.
    virtual void popUp(std::shared_ptr<const MenuModel> menu, QWidget& view, QPointF point) = 0;
    // The size the menu takes on screen in points; empty when it cannot tell.
    virtual QSizeF size(const MenuModel& menu) = 0;

    static MenuPresenter& current();
    // Its slot: putting null in place restores Qt's presenter.
    static ServiceSlot<MenuPresenter>& serviceSlot();
};

} // namespace tarvello::platform

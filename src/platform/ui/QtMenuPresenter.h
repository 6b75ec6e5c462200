#pragma once

#include "platform/ui/MenuPresenter.h"

#include <QMenu>
#include <QPointer>

#include <memory>

namespace tarvello::platform {

// Menus as `QMenu` pop-ups, built afresh from the model each time they are shown. Key
// equivalents are shown, and work while the menu is open; symbols take the menu's text colour.
class QtMenuPresenter final : public MenuPresenter {
public:
    void popUp(std::shared_ptr<const MenuModel> menu, QWidget& view, QPointF point) override;
    QSizeF size(const MenuModel& menu) override;

    // The menu shown now, if any (tests look at what Qt was given).
    QMenu* openMenu() const { return open_; }
    // A Qt menu for `menu`, for tests and `size`; the caller owns it.
    static std::unique_ptr<QMenu> makeMenu(const MenuModel& menu, QWidget* appearanceSource);

private:
    void show(const MenuModel& menu, QWidget& view, QPointF point);

    QPointer<QMenu> open_;
    // While a menu waits for the toolkit to take in a focus the program gave away.
    std::unique_ptr<QObject> settling_;
};

} // namespace tarvello::platform

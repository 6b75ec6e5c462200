#pragma once

#include "platform/core/NotificationCenter.h"

#include <QSize>

#include <functional>
#include <memory>

namespace tarvello {

class SettingsContentView;

// A settings page's root view and the construction every page ends with: once its controls are
// built on the root, they are laid out at every resize and filled in. A page that shows what may
// change outside the program refreshes as well whenever the application becomes active.
// Main thread.
class SettingsPageRoot final {
public:
    // At the preferences' page size.
    SettingsPageRoot();
    explicit SettingsPageRoot(QSize size);
    ~SettingsPageRoot();

    SettingsContentView* get() const { return view_.get(); }
    SettingsContentView& operator*() const { return *view_; }
    SettingsContentView* operator->() const { return view_.get(); }

    // From now on `layout` runs at every resize; then `refresh` fills the controls in.
    void finishBuilding(std::function<void()> layout, const std::function<void()>& refresh);
    // `refresh` runs whenever the application becomes active, until this root goes.
    void refreshWhenApplicationBecomesActive(std::function<void()> refresh);

private:
    std::unique_ptr<SettingsContentView> view_;
    platform::ObserverToken applicationDidBecomeActiveObserver_;
    // Guards a notification already queued when the page goes.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tarvello

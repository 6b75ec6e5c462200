#include "settings/SettingsPageRoot.h"

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "settings/SettingsContentView.h"

namespace tarvello {

SettingsPageRoot::SettingsPageRoot() : SettingsPageRoot(SettingsContentView::preferencesSize) {}

SettingsPageRoot::SettingsPageRoot(QSize size)
    : view_(std::make_unique<SettingsContentView>(size)) {}

SettingsPageRoot::~SettingsPageRoot() = default;

void SettingsPageRoot::finishBuilding(std::function<void()> layout,
                                      const std::function<void()>& refresh) {
    view_->layoutSubviews = std::move(layout);
    refresh();
}

void SettingsPageRoot::refreshWhenApplicationBecomesActive(std::function<void()> refresh) {
    std::weak_ptr<bool> alive = alive_;
    applicationDidBecomeActiveObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationNotifications::didBecomeActive, nullptr,
        platform::DispatchQueue::main(),
        [alive, refresh = std::move(refresh)](const platform::Notification&) {
            if (alive.lock()) {
                refresh();
            }
        });
}

} // namespace tarvello

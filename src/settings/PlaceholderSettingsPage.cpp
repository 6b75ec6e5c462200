#include "settings/PlaceholderSettingsPage.h"

#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"

namespace tarvello {

PlaceholderSettingsPage::PlaceholderSettingsPage()
    : view_(std::make_unique<SettingsContentView>(SettingsContentView::preferencesSize)) {}

PlaceholderSettingsPage::~PlaceholderSettingsPage() = default;

void PlaceholderSettingsPage::refresh() {
    if (auto* window = view_->window(); window != view_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    view_->update();
}

} // namespace tarvello

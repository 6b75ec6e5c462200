#pragma once

#include "settings/SettingsPage.h"

#include <memory>

namespace tarvello {

// An empty page standing in for a tab whose controls are not built yet.
class PlaceholderSettingsPage final : public SettingsPage {
public:
    PlaceholderSettingsPage();
    ~PlaceholderSettingsPage() override;

    SettingsContentView& view() override { return *view_; }
    void refresh() override;

private:
    std::unique_ptr<SettingsContentView> view_;
};

} // namespace tarvello

#include "app/ProgramBarServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello;

namespace {

// The settings window's calls, written down.
class RecordingSettingsWindow final : public SettingsWindowControl {
public:
    std::vector<std::string> calls;

    bool isWindowVisible() const override { return false; }
    void refreshContent() override {}
    void showSettingsWindow() override { calls.push_back("show"); }
    void showInitialSetupContent() override {}
    void showPreferencesContent() override {}
    void setSelectedRunMode(std::optional<TarvelloRunMode>) override {}
    void presentWindow(std::function<void()>) override {}
    void refreshSetupState() override {}
    void setInitialSetupCompletionHandler(std::function<void(TarvelloRunMode)>) override {}
    bool selectPreferencesTab(const std::string& name) override {
        calls.push_back("select " + name);
        return true;
    }
};

// The bar's Dock Position button stands for the simulated Dock, whose position the General tab
// sets: it opens the settings there.
TEST(ProgramBarServicesTest, TheDockPositionOpensTheGeneralSettings) {
    auto settings = std::make_shared<RecordingSettingsWindow>();
    auto shell = ShellServices::inactive();
    shell.settingsWindow = settings;
    BarServices bar;
    fillProgramBarServices(bar, shell);
    ASSERT_TRUE(bar.openDockPositionSettings);
    bar.openDockPositionSettings();
    EXPECT_EQ(settings->calls, (std::vector<std::string>{"show", "select general"}));
}

} // namespace

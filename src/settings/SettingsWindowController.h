#pragma once

#include "foundation/TarvelloRunMode.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvello {

class InitialSetupViewController;
class PreferencesTabViewController;
class SettingsWindow;

// The one settings window of the process and its two contents, the first-run page and the
// preferences, with the switch between them. The window is hidden, never destroyed, when it
// closes. It reports its focus to the Dock launcher. Main thread only.
class SettingsWindowController final
    : public std::enable_shared_from_this<SettingsWindowController> {
    struct Passkey {};

public:
    static std::shared_ptr<SettingsWindowController> make(SettingsServices services);
    // With pages of the caller's making.
    static std::shared_ptr<SettingsWindowController> make(SettingsServices services,
                                                          SettingsPageList pages);
    SettingsWindowController(Passkey, SettingsServices services, SettingsPageList pages);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    // Installed by the shell while the first-run setup is pending.
    std::function<void(TarvelloRunMode)> initialSetupCompletionHandler;

    // The content the mode asks for, refreshed, then brought forward.
    void showSettingsWindow();
    // Refreshes what is shown; never presents or switches.
    void refreshContent();
    void showInitialSetupContent();
    void showPreferencesContent();
    // On the next main-queue turn: `prepare`, then the window forward and key; once more a turn
    // later, as a window can lose the first activation to the application it came from.
    void presentWindow(std::function<void()> prepare);
    void refreshInitialSetupContent();
    // The named preferences tab, while the preferences are the content.
    bool selectPreferencesTab(const std::string& name);

    bool isWindowVisible() const;
    bool isShowingPreferences() const;
    SettingsWindow& window() { return *window_; }
    PreferencesTabViewController& preferencesViewController() { return *preferences_; }
    InitialSetupViewController& initialSetupViewController() { return *initialSetup_; }

    // The window's delegate.
    bool windowShouldClose();
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowWillClose();
    void windowDidMiniaturize();
    void windowDidDeminiaturize();
    void reportFocusedSettingsWindow();

private:
    void wireWindow();
    void activateAndOrderFront();
    void forwardSetupFinishRequest(TarvelloRunMode mode);

    SettingsServices services_;
    // First, so that the contents go before it and leave it empty.
    std::unique_ptr<SettingsWindow> window_;
    std::unique_ptr<PreferencesTabViewController> preferences_;
    std::unique_ptr<InitialSetupViewController> initialSetup_;
};

} // namespace tarvello

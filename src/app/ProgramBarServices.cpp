#include "app/ProgramBarServices.h"

namespace tarvello {

void fillProgramBarServices(BarServices& bar, const ShellServices& shell) {
    if (auto application = shell.application) {
        bar.beep = [application] { application->beep(); };
        bar.terminateApplication = [application] { application->terminate(); };
    }
    if (auto settings = shell.settingsWindow) {
        bar.openSettingsWindow = [settings] { settings->showSettingsWindow(); };
    }
}

} // namespace tarvello

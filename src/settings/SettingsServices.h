#pragma once

#include "settings/FileChooser.h"
#include "shell/ShellServices.h"

#include <memory>

namespace tarvello {

// What the settings pages use of the program: the application (beep, quit, activation), its
// one alert presenter (alerts and sheets) and the open and save panels.
struct SettingsServices {
    std::shared_ptr<ApplicationControl> application;
    std::shared_ptr<AlertPresenter> alerts;
    std::shared_ptr<FileChooser> files;
};

} // namespace tarvello

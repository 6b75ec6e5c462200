#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelServices.h"

#include <memory>

namespace tarvello {

// The key-event monitor and the focus tracker as the Launcher panel reaches them: the Launcher's
// badge context and the automatic scroll entry. Main thread.
std::shared_ptr<LauncherPanelKeyboard> makeProgramLauncherPanelKeyboard();

// The shared Launcher panel as the keyboard's triggers and badge keys reach it. Main thread.
std::shared_ptr<KeyboardLayerServices::LauncherPanel> makeProgramKeyboardLauncherPanel();

} // namespace tarvello

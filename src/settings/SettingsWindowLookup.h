#pragma once

class QWidget;

namespace tarvello {

// The settings window when it is shown and not minimised: where sheets go. Null otherwise.
QWidget* shownSettingsWindow();

// Whether `view` is inside the shown settings window.
bool isInShownSettingsWindow(const QWidget& view);

} // namespace tarvello

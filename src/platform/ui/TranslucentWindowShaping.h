#pragma once

class QApplication;

namespace tarvello::platform {

// On an X11 display without a compositing manager, translucent windows are cut to their painted
// pixels (TranslucentWindowShaper); a compositing manager that starts later takes over, one that
// stops hands back; pop-ups are painted before they map (PopupPrepainting) and take no late key
// of a hidden window (PopupKeyFilter). Elsewhere nothing changes.
void installTranslucentWindowShaping(QApplication& application);

} // namespace tarvello::platform

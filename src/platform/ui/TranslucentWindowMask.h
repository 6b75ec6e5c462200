#pragma once

class QWidget;

namespace tarvello::platform {

// Where no compositing manager blends a translucent window into the screen (an X11 session
// without one), its transparent parts show black. A window that draws only in small widgets
// (labels, badges) is cut to them: to the visible widgets that hold no widgets of their own, in
// the window's coordinates. With none visible, one pixel stays (an empty mask is no mask).
void cutWindowToVisibleLeaves(QWidget& window);

} // namespace tarvello::platform

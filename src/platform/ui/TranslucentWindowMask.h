#pragma once

class QWidget;

namespace tarvello::platform {

// Where no compositing manager blends a translucent window into the screen (an X11 session
// without one), its transparent parts show black. A window that draws only in small widgets
// (labels, badges) is cut to them: to the visible widgets that hold no widgets of their own, in
// the window's coordinates. With none visible it keeps one pixel, outside itself (an empty mask
// is no mask), and answers false: such a window is best not shown at all.
bool cutWindowToVisibleLeaves(QWidget& window);

} // namespace tarvello::platform

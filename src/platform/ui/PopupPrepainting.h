#pragma once

class QApplication;

namespace tarvello::platform {

// An X11 window shows what the screen held where it maps until its first paint reaches the
// server: a pop-up (a menu, a combo box's list, a tool tip) opened while the main thread is busy
// shows stale pixels for that long, and without a compositing manager nothing else paints it.
// Once installed, each opaque pop-up on an X11 display is rendered just before it maps and the
// picture becomes its window's background, which the server paints as it maps it.
void installPopupPrepainting(QApplication& application);

} // namespace tarvello::platform

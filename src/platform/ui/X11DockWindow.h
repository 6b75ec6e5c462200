#pragma once

class QWidget;

namespace tarvello::platform {

// On an X11 session (the toolkit's xcb platform): the window is a dock on every desktop that
// reserves the band it covers along the bottom of its screen (_NET_WM_STRUT_PARTIAL, measured
// from the root window's bottom edge as the hints want), so maximised windows end above it.
// Call before the window first shows, and again when its frame changes. Nothing elsewhere.
void reserveBottomEdgeOnX11(QWidget& window);

} // namespace tarvello::platform

#pragma once

#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

class QWidget;

namespace tarvello::platform {

// On an X11 session (the toolkit's xcb platform): the window is a dock on every desktop that
// reserves the band it covers along the bottom of its screen (_NET_WM_STRUT_PARTIAL, measured
// from the root window's bottom edge as the hints want), so maximised windows end above it.
// Call before the window first shows, and again when its frame changes. Nothing elsewhere.
void reserveBottomEdgeOnX11(QWidget& window);

// The root pixels of a rectangle the toolkit places on a screen (the screen's geometry and scale):
// the toolkit keeps a screen's top left corner where the root has it and scales from there.
QRect rootPixels(const QRect& rect, const QRect& screen, double scale);

// The _NET_WM_STRUT_PARTIAL values reserving a bar's band, in root pixels: from the bar's top to
// the root's bottom edge, over the bar's width. Nothing is reserved when a screen lies below the
// bar in that band (screens stacked one above the other): it would be reserved with it.
std::array<std::uint32_t, 12> bottomEdgeStrut(const QRect& bar, const std::vector<QRect>& screens,
                                              int rootHeight);

} // namespace tarvello::platform

#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace tarvello::platform {

// The pointer's place for views, in the toolkit's coordinates, without the toolkit's own query
// (a round trip to the X server on the main thread, as long as any other client keeps it busy).

// As the events already seen tell it: the pointer over one of the program's windows, or the
// global source running. None otherwise, when no window of ours is under the pointer and so no
// view of ours is hovered (a window mapped under it hears its entry next). Never asks the server,
// however often a view refreshes its hover as it shows or moves. In `widget`'s coordinates.
std::optional<QPoint> knownPointerPosition(const QWidget& widget);

// Where the pointer is now, in global coordinates: from events where they tell it, else asked of
// the server off the main thread for a bounded wait (EventMonitors::mouseLocation). For placing
// a window by the pointer once, not for every show or move.
QPoint currentPointerPosition();

} // namespace tarvello::platform

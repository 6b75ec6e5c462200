#pragma once

#include "clock/ClockDetailWheelNavigationHandler.h"

class QWheelEvent;

namespace tarvello {

// Hands a Qt wheel event over a paging card to its navigation handler and accepts it when the
// card took it, else leaves it to the parent. Trackpads on X11 report no phases: there the
// handler's own pause ends a gesture.
void handleClockDetailPagingWheel(QWheelEvent& event, ClockDetailWheelNavigationHandler& handler,
                                  const ClockDetailWheelNavigationHandler::Page& page);

} // namespace tarvello

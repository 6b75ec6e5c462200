#include "clock/views/ClockDetailPagingInput.h"

#include "platform/ui/ScrollInputTranslator.h"

#include <QWheelEvent>

namespace tarvello {

void handleClockDetailPagingWheel(QWheelEvent& event, ClockDetailWheelNavigationHandler& handler,
                                  const ClockDetailWheelNavigationHandler::Page& page) {
    event.setAccepted(handler.handleScroll(platform::scrollInputFromQt(event), page));
}

} // namespace tarvello

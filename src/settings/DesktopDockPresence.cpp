#include "settings/DesktopDockPresence.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DockService.h"

#include <stdexcept>

namespace tarvello {

bool isDesktopDockAbsentByDesign() {
    try {
        return platform::Desktop::current().dock().isAbsentByDesign();
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace tarvello

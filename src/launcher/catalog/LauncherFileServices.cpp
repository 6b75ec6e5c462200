#include "launcher/catalog/LauncherFileServices.h"

namespace tarvello {

platform::ServiceSlot<LauncherFileServices>& LauncherFileServices::serviceSlot() {
    static platform::ServiceSlot<LauncherFileServices> slot(
        [] { return std::make_shared<LauncherFileServices>(); });
    return slot;
}

LauncherFileServices& LauncherFileServices::current() {
    return serviceSlot().get();
}

} // namespace tarvello

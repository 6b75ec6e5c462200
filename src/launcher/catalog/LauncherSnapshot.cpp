#include "launcher/catalog/LauncherSnapshot.h"

namespace tarvello {

const LauncherSnapshot& LauncherSnapshot::empty() {
    static const LauncherSnapshot snapshot;
    return snapshot;
}

} // namespace tarvello

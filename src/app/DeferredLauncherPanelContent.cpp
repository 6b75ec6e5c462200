#include "app/DeferredLauncherPanelContent.h"

namespace tarvello {

LauncherPanelContent& DeferredLauncherPanelContent::made() const {
    if (!content_) {
        content_ = std::exchange(make_, nullptr)();
    }
    return *content_;
}

} // namespace tarvello

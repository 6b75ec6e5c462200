#include "workspace/TarvelloItems.h"

namespace tarvello {

std::string TarvelloSpaceItem::identityKey() const {
    auto space = std::to_string(spaceID);
    return windowID ? space + ":window:" + std::to_string(*windowID) : space + ":placeholder";
}

} // namespace tarvello

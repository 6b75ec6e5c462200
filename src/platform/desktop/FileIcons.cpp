#include "platform/desktop/FileIcons.h"

#include <stdexcept>

namespace tarvello::platform {

ServiceSlot<FileIconSource>& FileIconSource::serviceSlot() {
    static ServiceSlot<FileIconSource> slot([]() -> std::shared_ptr<FileIconSource> {
        throw std::logic_error("no file icon source is installed");
    });
    return slot;
}

FileIconSource& FileIconSource::current() {
    return serviceSlot().get();
}

} // namespace tarvello::platform

#include "app/ProgramFileViewer.h"

#include "platform/dbus/FileManagerItems.h"
#include "platform/desktop/ApplicationHandlers.h"

#include <filesystem>
#include <stdexcept>

namespace tarvello {

namespace {

constexpr double fileManagerTimeout = 2;

} // namespace

bool ProgramFileViewer::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return false;
    }
    if (auto bus = platform::DBusConnection::open(platform::DBusConnection::Bus::session);
        bus && platform::showItemsInFileManager(*bus, paths, fileManagerTimeout)) {
        return true;
    }
    try {
        auto folder = std::filesystem::path(paths.front()).parent_path().string();
        return platform::ApplicationHandlers::current().openURL(folder);
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace tarvello

#include "app/ProgramFileViewer.h"

#include "platform/core/DispatchQueue.h"
#include "platform/dbus/FileManagerItems.h"
#include "platform/desktop/ApplicationHandlers.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace tarvello {

namespace {

constexpr double fileManagerTimeout = 2;

using FileManagerCall = std::function<bool(const platform::DBusConnection&)>;

const platform::DispatchQueue& fileManagerQueue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.file-manager");
    return queue;
}

// The address is read at each call, as the toolkit keeps the first one it read.
std::shared_ptr<platform::DBusConnection> openSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && *address != '\0'
               ? platform::DBusConnection::open(std::string(address))
               : platform::DBusConnection::open(platform::DBusConnection::Bus::session);
}

// Runs `call` on the file manager's queue and `fallback` on the main queue where it fails.
void askFileManager(FileManagerCall call, std::function<void()> fallback) {
    fileManagerQueue().async([call = std::move(call), fallback = std::move(fallback)]() mutable {
        auto bus = openSessionBus();
        if (bus && call(*bus)) {
            return;
        }
        platform::MainQueue::async(std::move(fallback));
    });
}

void openFolderOf(const std::string& path) {
    try {
        auto folder = std::filesystem::path(path).parent_path().string();
        platform::ApplicationHandlers::current().openURL(folder);
    } catch (const std::logic_error&) {
        // no handlers installed: nothing can show it
    }
}

} // namespace

bool ProgramFileViewer::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return false;
    }
    askFileManager(
        [paths](const platform::DBusConnection& bus) {
            return platform::showItemsInFileManager(bus, paths, fileManagerTimeout);
        },
        [first = paths.front()] { openFolderOf(first); });
    return true;
}

void showFileInformationInFileManager(const std::string& path) {
    askFileManager(
        [path](const platform::DBusConnection& bus) {
            return platform::showItemPropertiesInFileManager(bus, {path}, fileManagerTimeout);
        },
        [path] { platform::FileViewer::current().activateFileViewerSelecting({path}); });
}

} // namespace tarvello

#include "platform/desktop/FileViewer.h"

namespace tarvello::platform {

namespace {

class AbsentFileViewer final : public FileViewer {
public:
    bool activateFileViewerSelecting(const std::vector<std::string>&) override { return false; }
};

} // namespace

FileViewer& FileViewer::current() {
    return serviceSlot().get();
}

ServiceSlot<FileViewer>& FileViewer::serviceSlot() {
    static ServiceSlot<FileViewer> slot([] { return std::make_shared<AbsentFileViewer>(); });
    return slot;
}

} // namespace tarvello::platform

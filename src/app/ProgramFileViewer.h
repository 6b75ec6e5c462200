#pragma once

#include "platform/desktop/FileViewer.h"

namespace tarvello {

// The file manager over the session bus; without one, the first file's folder is opened.
class ProgramFileViewer final : public platform::FileViewer {
public:
    bool activateFileViewerSelecting(const std::vector<std::string>& paths) override;
};

} // namespace tarvello

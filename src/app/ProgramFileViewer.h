#pragma once

#include "platform/desktop/FileViewer.h"

#include <string>

namespace tarvello {

// The file manager over the session bus; without one, the first file's folder is opened. The
// bus is asked on a queue of its own, as a file manager may take seconds to answer: true means
// the request is under way, and where no file manager takes it the folder is opened from the
// main queue.
class ProgramFileViewer final : public platform::FileViewer {
public:
    bool activateFileViewerSelecting(const std::vector<std::string>& paths) override;
};

// Asks the file manager, on the same queue, for the information window of the file; where none
// takes it, the file is shown in its folder instead (from the main queue).
void showFileInformationInFileManager(const std::string& path);

} // namespace tarvello

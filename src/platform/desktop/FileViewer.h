#pragma once

#include "platform/core/ServiceSlot.h"

#include <string>
#include <vector>

namespace tarvello::platform {

// The desktop's file manager: shows files selected in their folder. The program installs the
// Linux one, tests a recording one; the default shows nothing. Any thread.
class FileViewer {
public:
    virtual ~FileViewer() = default;

    // Absolute paths; false when nothing could show them.
    virtual bool activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;

    static FileViewer& current();
    static ServiceSlot<FileViewer>& serviceSlot();
};

// Records what it was asked to show and answers as told.
class RecordingFileViewer final : public FileViewer {
public:
    bool activateFileViewerSelecting(const std::vector<std::string>& paths) override {
        selections.push_back(paths);
        return answer;
    }

    std::vector<std::vector<std::string>> selections;
    bool answer = true;
};

} // namespace tarvello::platform

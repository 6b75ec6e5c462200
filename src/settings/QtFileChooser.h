#pragma once

#include "settings/FileChooser.h"

namespace tarvello {

// Open and save panels as the toolkit's own file dialogs (not the desktop's, so they look and
// behave the same everywhere); a sheet is a dialog that blocks only the settings window.
class QtFileChooser final : public FileChooser {
public:
    void choose(const FileChooserRequest& request, Completion completion) override;
};

} // namespace tarvello

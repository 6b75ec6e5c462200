#pragma once

#include "platform/desktop/URLApplications.h"

namespace tarvello::platform {

// The handlers of URLs from the desktop entries and MIME associations through GIO: a file by
// its content type, a link by its scheme ("x-scheme-handler/https"). An application is named by
// the file URL of its desktop entry and shown under the entry's name.
class GioURLApplications final : public URLApplications {
public:
    std::optional<URLApplication> defaultApplicationToOpen(const URL& url) override;
    std::vector<URLApplication> applicationsToOpen(const URL& url) override;
};

// The content type GIO associates handlers with: "x-scheme-handler/<scheme>" for a URL that
// is no file URL, else the file's type (guessed from its name when it cannot be read).
std::optional<std::string> handlerContentType(const URL& url);

} // namespace tarvello::platform

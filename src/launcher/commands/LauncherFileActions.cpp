#include "launcher/commands/LauncherFileActions.h"

#include "foundation/LauncherFileExtensions.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "platform/desktop/FileViewer.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/fs/Paths.h"
#include "platform/fs/URL.h"
#include "platform/text/Folding.h"

#include <stdexcept>

namespace tarvello {

std::optional<std::string> launcherActionableFilePath(std::string_view url) {
    std::string path;
    if (url.starts_with('/')) {
        path = std::string(url);
    } else {
        auto parsed = platform::URL::parse(url);
        if (!parsed || !parsed->isFileURL())
            return std::nullopt;
        path = parsed->path();
    }
    const auto extension = platform::lowercased(platform::pathExtension(path));
    if (makeLauncherProjectBundleExtensionSet().count(extension))
        return path;
    if (makeLauncherExcludedFileExtensionSet().count(extension))
        return std::nullopt;
    return path;
}

void markLauncherCatalogFilesStale() {
    LauncherCatalog::shared().invalidateRecentItems();
}

bool revealInFileViewer(const std::string& path) {
    return platform::FileViewer::current().activateFileViewerSelecting({path});
}

bool copyItemsToPasteboard(const std::string& path) {
    const auto uri = platform::URL::fileURL(path).absoluteString();
    try {
        return platform::Pasteboard::general().writeData(platform::PasteboardTypes::fileURL, uri);
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace tarvello

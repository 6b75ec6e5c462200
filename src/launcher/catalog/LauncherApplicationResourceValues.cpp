#include "launcher/catalog/LauncherApplicationResourceValues.h"

#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"

namespace tarvello {

std::optional<LauncherApplicationResourceValues>
readApplicationResourceValues(const std::string& url) {
    auto status = platform::fileStatus(url, platform::LinkHandling::follow);
    if (!status) {
        return std::nullopt;
    }
    const auto name = platform::lastPathComponent(url);
    const bool isBundle =
        status->isDirectory() && platform::lowercased(platform::pathExtension(url)) == "app";
    return LauncherApplicationResourceValues{
        .creationDate = status->creationDate,
        .contentModificationDate = status->modificationDate,
        .isApplication = isBundle,
        .isDirectory = status->isDirectory(),
        .isHidden = !name.empty() && name.front() == '.',
        .isPackage = isBundle,
    };
}

std::optional<platform::Date> preferredAddedDate(const LauncherApplicationResourceValues& values) {
    if (values.addedToDirectoryDate) {
        return values.addedToDirectoryDate;
    }
    if (values.creationDate) {
        return values.creationDate;
    }
    return values.contentModificationDate;
}

} // namespace tarvello

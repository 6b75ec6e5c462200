#include "bar/QtDemoBarIconSource.h"

#include <QFileInfo>

namespace tarvello {

platform::ApplicationIconRef QtDemoBarIconSource::icon(const std::string& applicationPath,
                                                       const std::string& symbolName) {
    auto& icon = icons_[applicationPath];
    if (!icon) {
        using Kind = platform::ApplicationIcon::Kind;
        bool exists = QFileInfo::exists(QString::fromStdString(applicationPath));
        icon = std::make_shared<platform::ApplicationIcon>(
            exists ? platform::ApplicationIcon{Kind::bundle, symbolName, applicationPath}
                   : platform::ApplicationIcon{Kind::symbol, symbolName});
    }
    return icon;
}

} // namespace tarvello

#include "performance/views/PerformanceProcessIconCache.h"

#include "performance/views/PerformanceProcessRowTexts.h"
#include "platform/core/MainThreadCheck.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStyle>

namespace tarvello {

namespace {

bool isPresent(const std::optional<std::string>& text) {
    return text && !text->empty();
}

QIcon genericApplicationIcon() {
    auto themed = QIcon::fromTheme("application-x-executable");
    if (!themed.isNull()) {
        return themed;
    }
    auto file = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    return file.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : file;
}

// The theme's icon named like the file (an installed program's icon usually is), else the
// icon the file system gives the path, else the generic one.
QIcon fileIcon(const std::string& path) {
    QFileInfo info(QString::fromStdString(path));
    auto themed = QIcon::fromTheme(info.completeBaseName());
    if (!themed.isNull()) {
        return themed;
    }
    auto icon = QFileIconProvider().icon(info);
    return icon.isNull() ? genericApplicationIcon() : icon;
}

std::optional<QIcon> applicationIcon(const platform::RunningApplication& application) {
    if (auto bundle = application.bundlePath(); isPresent(bundle)) {
        return fileIcon(*bundle);
    }
    if (auto executable = application.executablePath(); isPresent(executable)) {
        return fileIcon(*executable);
    }
    return std::nullopt;
}

} // namespace

PerformanceProcessIconCache& PerformanceProcessIconCache::shared() {
    static PerformanceProcessIconCache cache;
    return cache;
}

PerformanceProcessIconCache::PerformanceProcessIconCache() : cache_(countLimit) {}

void PerformanceProcessIconCache::setRunningApplicationsReader(RunningApplications reader) {
    runningApplications_ = std::move(reader);
}

QIcon PerformanceProcessIconCache::icon(const PerformanceProcessSnapshot& process, double size) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto key = QString::fromStdString(processIconCacheKey(process, size));
    if (auto* cached = cache_.object(key)) {
        return *cached;
    }
    auto* icon = new QIcon(resolveProcessIcon(process));
    auto result = *icon;
    cache_.insert(key, icon);
    return result;
}

QIcon PerformanceProcessIconCache::resolveProcessIcon(
    const PerformanceProcessSnapshot& process) const {
    if (isPresent(process.bundlePath)) {
        return fileIcon(*process.bundlePath);
    }
    auto applications = runningApplications_ ? runningApplications_()
                                             : std::vector<platform::RunningApplicationPtr>{};
    for (const auto& application : applications) {
        if (application && application->processIdentifier() == process.processIdentifier) {
            if (auto icon = applicationIcon(*application)) {
                return *icon;
            }
            break;
        }
    }
    if (process.bundleIdentifier) {
        for (const auto& application : applications) {
            if (application && application->bundleIdentifier() == process.bundleIdentifier) {
                if (auto icon = applicationIcon(*application)) {
                    return *icon;
                }
                break;
            }
        }
    }
    if (isPresent(process.executablePath)) {
        return fileIcon(*process.executablePath);
    }
    return genericApplicationIcon();
}

} // namespace tarvello

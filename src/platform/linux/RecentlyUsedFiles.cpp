#include "platform/linux/RecentlyUsedFiles.h"

#include "platform/core/Log.h"
#include "platform/fs/StandardFolders.h"

#include <glib.h>

#include <fstream>
#include <memory>

namespace tarvello::platform {

namespace {

struct BookmarkFileDeleter {
    void operator()(GBookmarkFile* file) const { g_bookmark_file_free(file); }
};

std::optional<Date> dateOf(GDateTime* time) {
    if (time == nullptr) {
        return std::nullopt;
    }
    return Date{static_cast<double>(g_date_time_to_unix(time)) +
                g_date_time_get_microsecond(time) / 1e6 - Date::unixTimeOfReferenceDate};
}

std::optional<std::string> localPath(const char* uri) {
    std::unique_ptr<gchar, decltype(&g_free)> path(g_filename_from_uri(uri, nullptr, nullptr),
                                                   &g_free);
    if (!path) {
        return std::nullopt;
    }
    return std::string(path.get());
}

} // namespace

std::string recentlyUsedFilesPath() {
    return StandardFolders::applicationSupport() + "/recently-used.xbel";
}

std::vector<RecentlyUsedFile> readRecentlyUsedFiles() {
    return readRecentlyUsedFiles(recentlyUsedFilesPath());
}

std::vector<RecentlyUsedFile> readRecentlyUsedFiles(const std::string& listPath) {
    std::ifstream stream(listPath, std::ios::binary);
    std::string contents;
    char block[65536];
    while (stream && static_cast<std::int64_t>(contents.size()) <= maximumRecentlyUsedFileSize) {
        stream.read(block, sizeof block);
        contents.append(block, static_cast<std::size_t>(stream.gcount()));
    }
    if (static_cast<std::int64_t>(contents.size()) > maximumRecentlyUsedFileSize) {
        // Parsed, a list takes some 25 times its size in memory.
        Log::component("RecentlyUsedFiles",
                       "left out the recently used files of " + listPath + ": it holds more than " +
                           std::to_string(maximumRecentlyUsedFileSize) + " bytes");
        return {};
    }
    return parseRecentlyUsedFiles(contents);
}

std::vector<RecentlyUsedFile> parseRecentlyUsedFiles(std::string_view list) {
    std::unique_ptr<GBookmarkFile, BookmarkFileDeleter> file(g_bookmark_file_new());
    if (!g_bookmark_file_load_from_data(file.get(), list.data(), list.size(), nullptr)) {
        return {};
    }
    gsize count = 0;
    std::unique_ptr<gchar*, decltype(&g_strfreev)> uris(
        g_bookmark_file_get_uris(file.get(), &count), &g_strfreev);
    std::vector<RecentlyUsedFile> files;
    for (gsize index = 0; index < count; ++index) {
        const char* uri = uris.get()[index];
        auto path = localPath(uri);
        if (!path) {
            continue;
        }
        RecentlyUsedFile entry{*path, {}, {}, {}};
        auto lastUsed = dateOf(g_bookmark_file_get_visited_date_time(file.get(), uri, nullptr));
        if (!lastUsed) {
            lastUsed = dateOf(g_bookmark_file_get_modified_date_time(file.get(), uri, nullptr));
        }
        if (!lastUsed) {
            lastUsed = dateOf(g_bookmark_file_get_added_date_time(file.get(), uri, nullptr));
        }
        if (!lastUsed) {
            continue;
        }
        entry.lastUsed = *lastUsed;
        gsize applicationCount = 0;
        std::unique_ptr<gchar*, decltype(&g_strfreev)> applications(
            g_bookmark_file_get_applications(file.get(), uri, &applicationCount, nullptr),
            &g_strfreev);
        for (gsize application = 0; applications && application < applicationCount; ++application) {
            entry.applications.emplace_back(applications.get()[application]);
        }
        std::unique_ptr<gchar, decltype(&g_free)> mime(
            g_bookmark_file_get_mime_type(file.get(), uri, nullptr), &g_free);
        if (mime) {
            entry.mimeType = std::string(mime.get());
        }
        files.push_back(std::move(entry));
    }
    return files;
}

std::map<std::string, Date> recentlyUsedDates(const std::vector<RecentlyUsedFile>& files) {
    std::map<std::string, Date> dates;
    for (const auto& file : files) {
        auto [position, inserted] = dates.emplace(file.path, file.lastUsed);
        if (!inserted &&
            file.lastUsed.secondsSinceReferenceDate > position->second.secondsSinceReferenceDate) {
            position->second = file.lastUsed;
        }
    }
    return dates;
}

} // namespace tarvello::platform

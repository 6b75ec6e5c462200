#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>

namespace tarvello {

// Whether an application says, in its information dictionary, that it opens folders: through
// its document types or through a service. Answers are kept for 30 s of uptime per bundle path.
// Any thread; never fails: a bundle that cannot be read declares nothing.
class LauncherApplicationDocumentSupport final {
public:
    struct FolderSupport {
        bool declaresDocumentOpenSupport = false;
        bool declaresServiceSupport = false;
        bool operator==(const FolderSupport&) const = default;
    };

    static constexpr double cacheLifetime = 30;

    static FolderSupport folderSupport(const std::string& applicationURL);

    // Uncached: the application's information dictionary (the system's own record of it, else
    // its bundle's), and its localized form where one is known.
    static FolderSupport readFolderSupport(const std::string& standardizedURL);
    static FolderSupport
    folderSupportOfDictionaries(const platform::PropertyDictionary& information,
                                const platform::PropertyDictionary& localizedInformation);
    static bool documentTypeDeclaresFolderSupport(const platform::PropertyDictionary& documentType);
    static bool serviceDeclaresFolderSupport(const platform::PropertyDictionary& service);

    LauncherApplicationDocumentSupport() = delete;
};

} // namespace tarvello

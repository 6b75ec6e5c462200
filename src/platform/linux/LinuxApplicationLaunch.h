#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// Starts the application of a desktop entry file (GIO launches a new instance; single-instance
// applications hand over to the running one). The error text when it could not start.
std::optional<std::string> launchDesktopEntry(const std::string& desktopFilePath);

// Starts the application of a desktop entry file with these arguments after its own command
// (its field codes dropped). The error text when it could not start.
std::optional<std::string>
launchDesktopEntryWithArguments(const std::string& desktopFilePath,
                                const std::vector<std::string>& arguments);

// Hands a URI to the application of a desktop entry file that takes URIs. The error text when it
// takes none or could not start.
std::optional<std::string> launchDesktopEntryWithURI(const std::string& desktopFilePath,
                                                     const std::string& uri);

// Opens a file or folder with the application of a desktop entry file; an application that takes
// no files is started in the folder instead. The error text when it could not start.
std::optional<std::string> openWithDesktopEntry(const std::string& path,
                                                const std::string& desktopFilePath);

// Opens a path or URI with its default handler; the error text when that failed.
std::optional<std::string> openWithDefaultApplication(const std::string& pathOrURI);

} // namespace tarvello::platform

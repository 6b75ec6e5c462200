#pragma once

#include <string>
#include <vector>

namespace tarvello {

// One row of the Search tab's folder list.
struct SearchFolderRow {
    std::string url;
    bool isDefaultFolder = false; // one of the Launcher's default folders, not one the user added
    bool needsAccess = false;     // a default folder the program may not read yet
    bool isMissing = false;       // a default folder that does not exist

    bool operator==(const SearchFolderRow&) const = default;
};

// The default folders, then the user folders that are not also default folders, in one list
// sorted by display name (digits by value), stable.
std::vector<SearchFolderRow> makeSearchFolderRows(const std::vector<std::string>& userFolders,
                                                  const std::vector<std::string>& defaultFolders,
                                                  const std::vector<std::string>& unauthorized);
// The rows from the Launcher's stored folders; default folders that do not exist are marked.
std::vector<SearchFolderRow> readSearchFolderRows();

// The folder's second line: its place in the cloud drive, else its path with "~" for home.
std::string searchFolderSubtitle(const std::string& url);

// The access button and the sentence under the list; both hidden while no default folder waits.
struct SearchFolderAccessState {
    bool isShown = false;
    std::string buttonTitle;
    std::string status;

    bool operator==(const SearchFolderAccessState&) const = default;
};

SearchFolderAccessState makeSearchFolderAccessState(const std::vector<std::string>& pendingNames,
                                                    bool isDenied);
SearchFolderAccessState readSearchFolderAccessState();

// The detail at the right of a row: "not found", "No Access" or nothing.
std::string searchFolderDetail(const SearchFolderRow& row);

} // namespace tarvello

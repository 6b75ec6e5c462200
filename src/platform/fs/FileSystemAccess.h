#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// The few file-system reads whose failures callers must tell apart (a listing refused, an item
// that cannot be opened), behind one seam so tests can refuse them per path. Every call is safe
// on any thread. The program uses SystemFileSystemAccess; tests the simulated one in platform/sim.
class FileSystemAccess {
public:
    struct Listing {
        std::vector<FolderEntry> entries; // hidden ones too, in name order
        int error = 0;                    // errno when the folder could not be listed

        bool succeeded() const { return error == 0; }
    };

    virtual ~FileSystemAccess() = default;

    virtual Listing listFolder(const std::string& path) = 0;
    // Opens read-only, non-blocking and close-on-exec, and closes again at once: 0 when the
    // open succeeded, else its errno. Never blocks on a FIFO or a device.
    virtual int openForAccessProbe(const std::string& path) = 0;
    // The item itself: a link is not followed.
    virtual std::optional<FileStatus> linkStatus(const std::string& path) = 0;

    static FileSystemAccess& current();
    static ServiceSlot<FileSystemAccess>& serviceSlot();
};

class SystemFileSystemAccess final : public FileSystemAccess {
public:
    Listing listFolder(const std::string& path) override;
    int openForAccessProbe(const std::string& path) override;
    std::optional<FileStatus> linkStatus(const std::string& path) override;
};

} // namespace tarvello::platform

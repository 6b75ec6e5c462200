#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/Bookmarks.h"
#include "platform/desktop/MetadataQuery.h"
#include "platform/fs/FileSystemAccess.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedBookmarks.h"
#include "platform/sim/SimulatedFileSystemAccess.h"
#include "platform/sim/SimulatedMetadataIndex.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// A home folder with Desktop, Documents and Downloads, the test's own user defaults, and the
// file system, bookmarks and URL handlers simulated. This user cannot open the three folders
// (a readable one needs no consent) until a test says so with `makeReadable`.
class LauncherFilesTest : public ::testing::Test {
protected:
    LauncherFilesTest() {
        home = folder.makeFolder("home");
        for (const char* name : {"Desktop", "Documents", "Downloads"}) {
            folder.makeFolder(std::string("home/") + name);
            fileSystem->failOpen(inHome(name), EACCES);
        }
        env.process().setEnvironmentValue("HOME", home);
    }

    void makeReadable(const std::string& path) { fileSystem->failOpen(path, 0); }

    std::string inHome(const std::string& relative) const { return home + "/" + relative; }
    std::string desktop() const { return inHome("Desktop"); }
    std::string documents() const { return inHome("Documents"); }
    std::string downloads() const { return inHome("Downloads"); }

    void enableDemoMode() { env.process().setArguments({"tarvello", "--tarvello-demo-mode"}); }
    void store(std::string_view key, std::vector<std::string> values) {
        env.defaults().set(key, platform::PropertyArray(values.begin(), values.end()));
    }
    std::optional<std::vector<std::string>> stored(std::string_view key) {
        return env.defaults().stringArray(key);
    }

    TestEnvironment env;
    TemporaryFolder folder;
    std::string home;
    std::shared_ptr<platform::SimulatedFileSystemAccess> fileSystem =
        std::make_shared<platform::SimulatedFileSystemAccess>();
    std::shared_ptr<platform::SimulatedBookmarks> bookmarks =
        std::make_shared<platform::SimulatedBookmarks>();
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    std::shared_ptr<platform::SimulatedMetadataIndex> index =
        std::make_shared<platform::SimulatedMetadataIndex>();

private:
    platform::ScopedServiceOverride<platform::FileSystemAccess> fileSystemOverride{fileSystem};
    platform::ScopedServiceOverride<platform::Bookmarks> bookmarksOverride{bookmarks};
    platform::ScopedServiceOverride<platform::ApplicationHandlers> handlersOverride{handlers};
    platform::ScopedServiceOverride<platform::MetadataIndex> indexOverride{index};
};

} // namespace tarvello::testing

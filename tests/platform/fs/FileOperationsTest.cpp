#include "platform/fs/FileOperations.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileStatus.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

TEST(FileOperationsTest, PermissionsSetThroughALinkDecideWhetherTheFileRuns) {
    TemporaryFolder folder;
    ASSERT_TRUE(writeFileAtomically(folder / "tool", "#!/bin/sh\n", 0600));
    std::filesystem::create_symlink("tool", folder / "link");
    struct Case {
        const char* name;
        mode_t permissions;
        bool executable;
    };
    const Case cases[] = {
        {"tool", 0700, true},
        {"tool", 0600, false},
        {"link", 0750, true},
        {"link", 0640, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.permissions));
        ASSERT_TRUE(setPermissions(folder / c.name, c.permissions));
        EXPECT_EQ(fileStatus(folder / "tool", LinkHandling::noFollow)->permissions, c.permissions);
        EXPECT_EQ(isExecutableByCurrentUser(folder / c.name), c.executable);
        EXPECT_EQ(isExecutableByCurrentUser(folder / "tool"), c.executable);
    }
}

TEST(FileOperationsTest, AMissingItemFailsWithTheSystemsReason) {
    TemporaryFolder folder;
    errno = 0;
    EXPECT_FALSE(setPermissions(folder / "missing", 0700));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(isExecutableByCurrentUser(folder / "missing"));
}

} // namespace

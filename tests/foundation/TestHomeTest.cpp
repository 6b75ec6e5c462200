#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each ctest entry runs in folders of its own, made fresh as it starts: entries beside it and
// earlier runs leave nothing there. Run twice, the second run finds what the first left if not.
TEST(TestHomeTest, EachEntryStartsInFoldersOfItsOwnMadeFresh) {
    const char* home = std::getenv("HOME");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(home && runtime);
    std::filesystem::path path(home);
    if (path.string().find("/test-home/") == std::string::npos) {
        GTEST_SKIP() << "run outside ctest, in the home " << home;
    }
    auto entry = path.parent_path();
    EXPECT_EQ(entry.filename(), "TestHomeTest");
    EXPECT_EQ(std::filesystem::path(runtime).parent_path(), entry);
    struct stat status {};
    ASSERT_EQ(::stat(runtime, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    for (const auto& folder : {path, std::filesystem::path(runtime)}) {
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
    }
    std::ofstream(path / "left-by-this-run") << "for the next run to miss";
}

} // namespace

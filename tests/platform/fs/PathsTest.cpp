#include "platform/fs/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tarvello::platform;
namespace fs = std::filesystem;

namespace {

TEST(PathsTest, StandardizedPathIsLexical) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"//a///b//", "/a/b"},
        {"/..", "/"},
        {"/../a/..", "/"},
        {"/", "/"},
        {"/a/b/.", "/a/b"},
        {"a/../..", ".."},
        {"../a/./b", "../a/b"},
        {"a/..", "."},
        {"", ""},
        {"/no/such/place/../x", "/no/such/x"},
        {"/a/.b/..c/", "/a/.b/..c"},
        {"/Applications/App 1.app", "/Applications/App 1.app"},
        {"a/b", "a/b"},
    };
    for (auto [path, expected] : cases) {
        EXPECT_EQ(standardizedPath(path), expected) << path;
    }
}

TEST(PathsTest, ComponentsNamesAndExtensions) {
    EXPECT_EQ(pathComponents("/Users/ann//Notes/a.txt/"),
              (std::vector<std::string>{"/", "Users", "ann", "Notes", "a.txt"}));
    EXPECT_EQ(pathComponents("/"), (std::vector<std::string>{"/"}));
    EXPECT_EQ(pathComponents("a/b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(pathComponents("").empty());

    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"/a/b.txt", "b.txt", "/a", "txt", "/a/b"},
        {"/a/Game.APP/", "Game.APP", "/a", "APP", "/a/Game"},
        {"/a/archive.tar.gz", "archive.tar.gz", "/a", "gz", "/a/archive.tar"},
        {"/home/.profile", ".profile", "/home", "", "/home/.profile"},
        {"/home/.notes.md", ".notes.md", "/home", "md", "/home/.notes"},
        {"/a/name.", "name.", "/a", "", "/a/name."},
        {"/a", "a", "/", "", "/a"},
        {"/", "/", "/", "", "/"},
        {"file.txt", "file.txt", "", "txt", "file"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastPathComponent(c.path), c.last);
        EXPECT_EQ(deletingLastPathComponent(c.path), c.parent);
        EXPECT_EQ(pathExtension(c.path), c.extension);
        EXPECT_EQ(deletingPathExtension(c.path), c.withoutExtension);
    }
}

TEST(PathsTest, AppendingComponentsAndExtensions) {
    EXPECT_EQ(appendingPathComponent("/a", "b"), "/a/b");
    EXPECT_EQ(appendingPathComponent("/a/", "/b"), "/a/b");
    EXPECT_EQ(appendingPathComponent("/", "Wrapper"), "/Wrapper");
    EXPECT_EQ(appendingPathComponent("", "b"), "b");
    EXPECT_EQ(appendingPathComponent("/a", ""), "/a");
    EXPECT_EQ(appendingPathExtension("/a/Shot", "png"), "/a/Shot.png");
    EXPECT_EQ(appendingPathExtension("/a/Shot/", "png"), "/a/Shot.png");
    EXPECT_EQ(appendingPathExtension("/", "png"), "/");
}

TEST(PathsTest, InsideMeansEqualOrBelow) {
    EXPECT_TRUE(isPathInside("/Library", "/Library"));
    EXPECT_TRUE(isPathInside("/Library/Fonts/a.ttf", "/Library"));
    EXPECT_FALSE(isPathInside("/LibraryX/a", "/Library"));
    EXPECT_FALSE(isPathInside("/Lib", "/Library"));
    EXPECT_TRUE(isPathInside("/anything", "/"));
    EXPECT_FALSE(isPathInside("/a", ""));
}

TEST(PathsTest, AbsolutePathUsesTheWorkingFolder) {
    auto folder = fs::current_path().string();
    EXPECT_EQ(absolutePath("x/y"), folder + "/x/y");
    EXPECT_EQ(absolutePath(""), folder);
    EXPECT_EQ(absolutePath("/abs"), "/abs");
}

// A real tree with links of every kind.
class PathResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvello-paths-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern).string();
        fs::create_directories(root_ + "/folder/sub");
        fs::create_directory_symlink(root_ + "/folder", root_ + "/absolute-link");
        fs::create_directory_symlink("folder/sub", root_ + "/relative-link");
        fs::create_directory_symlink("absolute-link", root_ + "/chain");
        fs::create_directory_symlink("../..", root_ + "/folder/sub/up-two");
        fs::create_symlink("missing", root_ + "/dangling");
        fs::create_symlink("loop-b", root_ + "/loop-a");
        fs::create_symlink("loop-a", root_ + "/loop-b");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string root_;
};

TEST_F(PathResolutionTest, ResolvesEveryLinkAlongThePath) {
    const std::pair<std::string, std::string> cases[] = {
        {"/absolute-link/sub", "/folder/sub"},
        {"/relative-link", "/folder/sub"},
        {"/chain/sub/", "/folder/sub"},
        {"/relative-link/../x", "/folder/x"},     // ".." leaves the link's target
        {"/folder/sub/up-two/folder", "/folder"}, // relative target climbing out
        {"/absolute-link/not-yet/Game.app", "/folder/not-yet/Game.app"},
        {"/dangling", "/missing"}, // even a link to nothing is followed
        {"/loop-a/x", "/loop-a/x"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        auto resolved = resolvingSymlinksInPath(root_ + path);
        if (path.starts_with("/loop-a")) {
            EXPECT_TRUE(resolved.starts_with(root_ + "/loop-")) << resolved;
        } else {
            EXPECT_EQ(resolved, root_ + expected);
        }
    }
}

TEST_F(PathResolutionTest, CanonicalPathStandardisesBeforeResolving) {
    // Dot segments go first, so "relative-link/.." is the root, not the link's parent.
    EXPECT_EQ(canonicalPath(root_ + "/relative-link/../folder//./sub/"), root_ + "/folder/sub");
    EXPECT_EQ(resolvingSymlinksInPath(root_ + "/relative-link/.."), root_ + "/folder");
    EXPECT_EQ(canonicalPath(root_ + "/absolute-link/"), root_ + "/folder");

    auto previous = fs::current_path();
    fs::current_path(root_ + "/folder");
    EXPECT_EQ(canonicalPath("sub/../../chain"), root_ + "/folder");
    fs::current_path(previous);
}

// Existing paths are resolved by the kernel in one go, the rest by walking them: both answer
// alike, links climbing out, missing tails, dangling links and loops included.
TEST_F(PathResolutionTest, CanonicalPathAgreesWithTheWalkWhetherOrNotThePathExists) {
    std::ofstream(root_ + "/folder/sub/file.txt") << "x";
    fs::create_symlink("sub/file.txt", root_ + "/folder/file-link");
    const char* const paths[] = {
        "/absolute-link/sub/file.txt",
        "/folder/file-link",
        "/chain/sub/up-two/relative-link",
        "/folder/sub/up-two/folder/sub",
        "/absolute-link/not-yet/Game.app",
        "/folder/file-link/beyond-a-file",
        "/dangling",
        "/loop-a/x",
        "",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const auto full = root_ + path;
        EXPECT_EQ(canonicalPath(full),
                  standardizedPath(resolvingSymlinksInPath(standardizedPath(full))));
    }
    EXPECT_EQ(canonicalPath(root_ + "/folder/file-link"), root_ + "/folder/sub/file.txt");
}

} // namespace

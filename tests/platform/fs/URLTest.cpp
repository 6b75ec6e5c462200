#include "platform/fs/URL.h"

#include "platform/fs/Paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tarvello::platform;

namespace {

TEST(URLTest, FileURLsEncodeWhatAPathCannotHoldAndDecodeItBack) {
    auto url = URL::fileURL("/Users/ann/My Notes/100%/Café #1.txt");
    EXPECT_EQ(url.absoluteString(), "file:///Users/ann/My%20Notes/100%25/Caf%C3%A9%20%231.txt");
    EXPECT_EQ(url.path(), "/Users/ann/My Notes/100%/Café #1.txt");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.scheme(), "file");
    EXPECT_EQ(url.host(), "");
    EXPECT_FALSE(url.hasDirectoryPath());
}

TEST(URLTest, DirectoryURLsEndInASlashThatThePathLeavesOut) {
    auto folder = URL::fileURL("/Applications/Utilities.app", true);
    EXPECT_EQ(folder.absoluteString(), "file:///Applications/Utilities.app/");
    EXPECT_EQ(folder.path(), "/Applications/Utilities.app");
    EXPECT_TRUE(folder.hasDirectoryPath());
    EXPECT_EQ(URL::fileURL("/", true).absoluteString(), "file:///");
    EXPECT_EQ(URL::fileURL("/", true).path(), "/");
}

TEST(URLTest, RelativeFilePathsStartAtTheCurrentFolder) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    std::string cwd = buffer;
    EXPECT_EQ(URL::fileURL("x.app", true).path(), (cwd == "/" ? "" : cwd) + "/x.app");
}

TEST(URLTest, StandardizingRemovesDotSegmentsAndKeepsTheDirectoryFlag) {
    auto url = URL::fileURL("/a/./b/../Tools.app/", false).standardized();
    EXPECT_EQ(url.absoluteString(), "file:///a/Tools.app/");
    EXPECT_EQ(url.path(), "/a/Tools.app");
    auto web = *URL::parse("https://example.com/a/../b");
    EXPECT_EQ(web.standardized(), web);
}

TEST(URLTest, StandardizingARelativeFileURLLeavesNoDotSegments) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    auto expected = URL::fileURL(standardizedPath(std::string(buffer) + "/.."));
    for (const char* text : {"file:a/../..", "file:./.."}) {
        auto url = URL::parse(text)->standardized();
        EXPECT_EQ(url, expected) << text;
        EXPECT_EQ(url.standardized(), url) << text;
    }
}

TEST(URLTest, ParsesSchemeHostAndPath) {
    struct Case {
        const char* text;
        std::optional<std::string> scheme;
        std::optional<std::string> host;
        std::string path;
    };
    const Case cases[] = {
        {"https://user:pw@Example.com:8443/a%20b/?q=1#f", "https", "Example.com", "/a b"},
        {"HTTP://example.com", "HTTP", "example.com", ""},
        {"http:///nohost", "http", "", "/nohost"},
        {"http:relative", "http", std::nullopt, "relative"},
        {"file://localhost/tmp/x", "file", "localhost", "/tmp/x"},
        {"http://[::1]:80/", "http", "[::1]", "/"},
        {"mailto:ann@example.com", "mailto", std::nullopt, "ann@example.com"},
        {"a/b?c", std::nullopt, std::nullopt, "a/b"},
        {"1http://x/", std::nullopt, std::nullopt, "1http://x"},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
    }
    EXPECT_TRUE(URL::parse("FILE:///x")->isFileURL());
    EXPECT_FALSE(URL::parse("https://x/")->isFileURL());
}

TEST(URLTest, RefusesTextThatIsNoURL) {
    for (const char* text : {"http://a b/", "http://x/%2", "http://x/%zz", "http://x/\n", "ü://x",
                             "http://x/{}", "http://x/\\"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
}

} // namespace

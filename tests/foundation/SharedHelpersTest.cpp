#include "foundation/ApplicationBundlePath.h"
#include "foundation/BudgetSelection.h"
#include "foundation/DisplayText.h"
#include "foundation/LauncherFileExtensions.h"
#include "foundation/LinkURLs.h"
#include "foundation/SettingsTestSupport.h"
#include "foundation/TrimmedNonEmptyString.h"
#include "foundation/WindowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace tarvello;
using platform::URL;
using tarvello::testing::TemporaryFolder;

namespace {

TEST(SharedHelpersTest, DisplayTextCollapsesWhiteSpaceDropsControlsAndCutsCharacters) {
    struct Case {
        std::optional<std::string> text;
        int maximum;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"  a\t\tb\nc  ", 10, "a b c"},
        {"abc def", 4, "abc "},
        {"\x01\u200B\u200D\x7F", 10, std::nullopt},
        {"abc", 0, std::nullopt},
        {"abc", -3, std::nullopt},
        {std::nullopt, 10, std::nullopt},
        {"Re\u0301sume\u0301\u00A0\u2028v2", 7, "Re\u0301sume\u0301 "},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467 x", 2, "\U0001F468\U0001F469"},
        {"a \u200B b", 10, "a b"},
        {"one\u0085two\r\nthree", 20, "one two three"},
    };
    for (const auto& c : cases) {
        auto text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(sanitizedDisplayText(text, c.maximum), c.expected) << c.text.value_or("(none)");
    }
    EXPECT_EQ(sanitizeDisplayScalar(U'\t'), " ");
    EXPECT_EQ(sanitizeDisplayScalar(U'\u00AD'), "");
    EXPECT_EQ(sanitizeDisplayScalar(U'é'), "é");
}

TEST(SharedHelpersTest, TrimmedNonEmptyStringKeepsInnerWhiteSpace) {
    EXPECT_EQ(trimmedNonEmptyString(" \n"), std::nullopt);
    EXPECT_EQ(trimmedNonEmptyString(std::nullopt), std::nullopt);
    EXPECT_EQ(trimmedNonEmptyString(""), std::nullopt);
    EXPECT_EQ(trimmedNonEmptyString(" a  b\t"), "a  b");
    EXPECT_EQ(trimmedNonEmptyString("\u2028\u00A0x\u3000"), "x");
}

TEST(SharedHelpersTest, ExtensionSets) {
    EXPECT_EQ(makeLauncherExcludedFileExtensionSet().size(), 22u);
    EXPECT_TRUE(makeLauncherExcludedFileExtensionSet().contains("systemextension"));
    EXPECT_FALSE(makeLauncherExcludedFileExtensionSet().contains("APP"));
    EXPECT_EQ(makeLauncherProjectBundleExtensionSet(),
              (std::set<std::string>{"playground", "xcodeproj", "xcworkspace"}));
    EXPECT_EQ(&makeLauncherExcludedFileExtensionSet(), &makeLauncherExcludedFileExtensionSet());
}

TEST(SharedHelpersTest, ApplicationBundlePathIsTrimmedResolvedAndCaseInsensitive) {
    TemporaryFolder folder;
    auto bundle = folder.makeFolder("Term.app");
    std::filesystem::create_directory_symlink(bundle, folder.path() + "/Link");
    EXPECT_EQ(standardizedApplicationBundlePath("  " + bundle + "/ \n"), bundle);
    EXPECT_EQ(standardizedApplicationBundlePath(folder.path() + "/Link"), bundle);
    EXPECT_EQ(standardizedApplicationBundlePath("/Nowhere/Big.APP"), "/Nowhere/Big.APP");
    EXPECT_EQ(standardizedApplicationBundlePath(folder.makeFolder("Plain")), std::nullopt);
    EXPECT_EQ(standardizedApplicationBundlePath("/Nowhere/app"), std::nullopt);
    EXPECT_EQ(standardizedApplicationBundlePath(" \t"), std::nullopt);
}

TEST(SharedHelpersTest, WebLinksNeedAWebSchemeAHostAndAModestLength) {
    auto url = [](const std::string& text) { return *URL::parse(text); };
    EXPECT_TRUE(isWebLinkURL(url("https://example.com/a")));
    EXPECT_TRUE(isWebLinkURL(url("HTTP://example.com")));
    EXPECT_FALSE(isWebLinkURL(url("http:///path-only")));
    EXPECT_FALSE(isWebLinkURL(url("ftp://example.com")));
    EXPECT_FALSE(isWebLinkURL(url("example.com/a")));
    EXPECT_FALSE(isWebLinkURL(URL::fileURL("/tmp/a")));
    EXPECT_FALSE(isWebLinkURL(url("https://example.com/" + std::string(5000, 'a'))));
    EXPECT_TRUE(isWebLinkURL(url("https://example.com/" + std::string(4096 - 20, 'a'))));
}

TEST(SharedHelpersTest, LimitedFileURLsKeepsTheFirst24Files) {
    std::vector<URL> urls;
    for (int index = 0; index < 30; ++index) {
        urls.push_back(URL::fileURL("/tmp/file" + std::to_string(index)));
        if (index % 10 == 0) {
            urls.push_back(*URL::parse("https://example.com/" + std::to_string(index)));
        }
    }
    auto limited = limitedFileURLs(urls);
    ASSERT_EQ(limited.size(), 24u);
    EXPECT_EQ(limited.front(), URL::fileURL("/tmp/file0"));
    EXPECT_EQ(limited.back(), URL::fileURL("/tmp/file23"));
    urls.erase(urls.begin() + 5, urls.end());
    EXPECT_EQ(limitedFileURLs(urls).size(), 4u);
}

TEST(SharedHelpersTest, BudgetSelections) {
    using Indices = std::vector<std::size_t>;
    struct Case {
        std::vector<std::int64_t> sizes;
        int count;
        std::int64_t budget;
        Indices newest;
        Indices trailing;
    };
    const Case cases[] = {
        {{10, 100, 10}, 24, 30, {0, 2}, {2}},
        {{10, 5, 100}, 24, 50, {0, 1}, {0, 1}},
        {{1, 1, 1, 1}, 2, 100, {0, 1}, {2, 3}},
        {{-5, 10}, 24, 10, {0, 1}, {0, 1}},
        {{0, 1}, 24, -1, {0}, {0}},
        {{5, 5}, 0, 100, {}, {}},
        {{}, 24, 10, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selectNewestItemsWithinBudget(c.sizes, c.count, c.budget), c.newest);
        EXPECT_EQ(selectTrailingItemsWithinBudget(c.sizes, c.count, c.budget), c.trailing);
    }
}

TEST(SharedHelpersTest, WindowFramesAndSizesOutsidePlausibleRangesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(sanitizedWindowFrame(0, 0, 0, 0), (platform::DesktopRect{0, 0, 0, 0}));
    EXPECT_EQ(sanitizedWindowFrame(-1'000'000, 1'000'000, 200'000, 1),
              (platform::DesktopRect{-1'000'000, 1'000'000, 200'000, 1}));
    for (auto frame : std::vector<std::array<double, 4>>{{1'000'001, 0, 10, 10},
                                                         {0, -1'000'001, 10, 10},
                                                         {0, 0, -1, 10},
                                                         {0, 0, 10, 200'001},
                                                         {nan, 0, 10, 10},
                                                         {0, 0, inf, 10},
                                                         {0, 0, 10, nan}}) {
        EXPECT_EQ(sanitizedWindowFrame(frame[0], frame[1], frame[2], frame[3]), std::nullopt);
    }
    EXPECT_EQ(sanitizedWindowSize(0, 10), std::nullopt);
    EXPECT_EQ(sanitizedWindowSize(10, 200'001), std::nullopt);
    EXPECT_EQ(sanitizedWindowSize(10, nan), std::nullopt);
    EXPECT_EQ(sanitizedWindowSize(0.5, 200'000), (platform::Size{0.5, 200'000}));
}

} // namespace

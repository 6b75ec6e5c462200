#include "launcher/catalog/ApplicationBundleEligibility.h"

#include "platform/fs/Paths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello;
using namespace tarvello::testing;
using platform::PropertyArray;
using platform::PropertyDictionary;
using Paths = std::vector<std::string>;

namespace {

TEST(ApplicationBundleEligibilityTest, PlatformTest) {
    struct Case {
        const char* name;
        std::optional<PropertyDictionary> information;
        bool supported;
    };
    const Case cases[] = {
        {"no dictionary", std::nullopt, true},
        {"requires a phone", PropertyDictionary{{"LSRequiresIPhoneOS", true}}, false},
        {"'YES' as text", PropertyDictionary{{"LSRequiresIPhoneOS", std::string("YES")}}, true},
        {"mac among platforms",
         PropertyDictionary{{"CFBundleSupportedPlatforms",
                             PropertyArray{std::string("iPhoneOS"), std::string(" MacOSX ")}}},
         true},
        {"phone only, mac platform name",
         PropertyDictionary{{"CFBundleSupportedPlatforms", PropertyArray{std::string("iPhoneOS")}},
                            {"DTPlatformName", std::string("macosx")}},
         false},
        {"blank platforms fall through",
         PropertyDictionary{{"CFBundleSupportedPlatforms", PropertyArray{std::string(" "), 4}},
                            {"DTPlatformName", std::string("watchOS")}},
         false},
        {"xrsimulator", PropertyDictionary{{"DTPlatformName", std::string("xrsimulator")}}, false},
        {"driverkit", PropertyDictionary{{"DTPlatformName", std::string("driverkit")}}, true},
        {"no platform name", PropertyDictionary{}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(supportsMacPlatform(c.information), c.supported) << c.name;
    }
}

TEST(ApplicationBundleEligibilityTest, ExecutableTest) {
    TemporaryFolder folder;
    FileManager files;
    auto bundle = folder.makeFolder("Tool.app");
    folder.makeFolder("Tool.app/Contents/MacOS/Folder");
    std::ofstream(bundle + "/Contents/MacOS/Tool") << "#!/bin/sh\n";
    auto executable = [](const std::string& name) {
        return std::optional(PropertyDictionary{{"CFBundleExecutable", name}});
    };
    EXPECT_TRUE(hasBundleExecutable(bundle, executable(" Tool "), files));
    EXPECT_FALSE(hasBundleExecutable(bundle, executable("Folder"), files));
    EXPECT_FALSE(hasBundleExecutable(bundle, executable("Missing"), files));
    EXPECT_FALSE(hasBundleExecutable(bundle, executable(" "), files));
    EXPECT_FALSE(hasBundleExecutable(bundle, std::nullopt, files));
}

TEST(ApplicationBundleEligibilityTest, BuildProductsOfProjectsDirectlyInAFolder) {
    TemporaryFolder folder;
    FileManager files;
    auto root = platform::canonicalPath(folder.path());
    folder.makeFolder("Documents/App/Build/Products/Debug/App.app");
    folder.makeFolder("Documents/Old/build/Build/Products/Release/Old.app");
    folder.makeFolder("Documents/App/DerivedData/App-abc/Build/Products/Debug/Derived.app");
    folder.makeFolder(
        "Documents/App/DerivedData/App-abc/Index.noindex/Build/Products/Debug/Indexed.app");
    folder.makeFolder("Documents/Work/App/Build/Products/Debug/Deeper.app");
    folder.makeFolder("Documents/.Hidden/Build/Products/Debug/Hidden.app");
    folder.makeLink("Linked", root + "/Documents");
    auto found = developerBuildApplicationURLs(
        {root + "/Documents", root + "/Documents/", root + "/Linked"}, files);
    EXPECT_EQ(found,
              (Paths{
                  root + "/Documents/App/Build/Products/Debug/App.app",
                  root + "/Documents/App/DerivedData/App-abc/Build/Products/Debug/Derived.app",
                  root + "/Documents/App/DerivedData/App-abc/Index.noindex/Build/Products/"
                         "Debug/Indexed.app",
                  root + "/Documents/Old/build/Build/Products/Release/Old.app",
              }));
    EXPECT_TRUE(developerBuildApplicationURLs({root + "/Missing"}, files).empty());
    EXPECT_EQ(extraApplicationSearchFolderURLs(),
              (Paths{"/System/Library/CoreServices", "/Library"}));
}

} // namespace

#include "CatalogTestSupport.h"

#include "foundation/ApplicationLookup.h"
#include "launcher/catalog/ApplicationIdentity.h"
#include "launcher/catalog/LauncherApplicationLookup.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello;
using namespace tarvello::testing;
using platform::PropertyArray;
using platform::PropertyDictionary;
using Paths = std::set<std::string>;

namespace {

// Creates an application bundle folder, with an Info.plist declaring `identifier` when given.
std::string makeBundle(const TemporaryFolder& folder, const std::string& relative,
                       std::optional<std::string> identifier, bool flat = false) {
    auto path = folder.makeFolder(relative);
    if (identifier) {
        auto plistFolder = flat ? path : folder.makeFolder(relative + "/Contents");
        std::ofstream(plistFolder + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>CFBundleIdentifier</key><string>" << *identifier << "</string>"
            << "</dict></plist>\n";
    }
    return path;
}

TEST(ApplicationIdentityTest, UniqueItemsKeepTheFirstOfEverySelectionKey) {
    auto a = installedItem("A", "/Applications/A.app", "com.example.A");
    auto b = installedItem("B", "/Applications/B.app", "com.example.B");
    auto otherB = installedItem("B copy", "/Other/B.app", "com.example.B");
    auto c = installedItem("C", "/Applications/C.app");
    EXPECT_EQ(uniqueApplicationItemsBySelectionKey({a, b}, {otherB, c}), (std::vector{a, b, c}));
    EXPECT_EQ(uniqueApplicationItemsBySelectionKey({}, {c, c}), (std::vector{c}));
}

TEST(ApplicationIdentityTest, PathVariantsAddTheOuterBundleOfAWrappedApplication) {
    struct Case {
        const char* url;
        Paths expected;
    };
    const Case cases[] = {
        {"/Applications/Game.app/Wrapper/Game.app",
         {"/Applications/Game.app/Wrapper/Game.app", "/Applications/Game.app"}},
        {"/Applications/./Game.APP/Wrapper/Inner.App/",
         {"/Applications/Game.APP/Wrapper/Inner.App", "/Applications/Game.APP"}},
        {"/Applications/Game.app/wrapper/Game.app", {"/Applications/Game.app/wrapper/Game.app"}},
        {"/Applications/Game/Wrapper/Game.app", {"/Applications/Game/Wrapper/Game.app"}},
        {"/Applications/Game.app/Wrapper/Game", {"/Applications/Game.app/Wrapper/Game"}},
        {"/Applications/Notes.app", {"/Applications/Notes.app"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(applicationPathVariants(c.url), c.expected) << c.url;
    }
}

// Paths as they arrive, not standardized: the extension and the "Wrapper" folder are read the way
// the path helpers take a path apart, trailing and doubled slashes included.
TEST(ApplicationIdentityTest, TheOuterBundleIsFoundWhateverTheSlashesAndNoneWithoutOne) {
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/A/Game.app/Wrapper/Inner.app", "/A/Game.app"},
        {"/A/Game.aPp/Wrapper//Inner.APP//", "/A/Game.aPp"},
        {"/A/Game.app//Wrapper/Inner.app", "/A/Game.app"},
        {"Game.app/Wrapper/Inner.app", "Game.app"},
        {"/A/Game.app/Wrapper/Inner.app/Wrapper/Deep.app", "/A/Game.app/Wrapper/Inner.app"},
        {"/A/Game.app/Wrapper/Sub/Inner.app", std::nullopt},
        {"/A/Game.app/Wrapper/.app", std::nullopt},
        {"/A/Game.app/Wrapper/Inner.app.", std::nullopt},
        {"/A/Game.app/Wrapper/Inner.apps", std::nullopt},
        {"/A/.app/Wrapper/Inner.app", std::nullopt},
        {"/Wrapper/Inner.app", std::nullopt},
        {"Wrapper/Inner.app", std::nullopt},
        {"/A/Game.app/Wrapper", std::nullopt},
        {"/A/Game.app/Wrapper/", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrappedApplicationOuterBundleURL(c.url), c.expected) << c.url;
    }
}

TEST(ApplicationIdentityTest, EquivalentPathsFollowWrapperBundlesThatAgreeOnTheIdentifier) {
    TemporaryFolder folder;
    auto outer = makeBundle(folder, "Apps/Game.app", std::nullopt);
    auto inner = makeBundle(folder, "Apps/Game.app/Wrapper/Game.app", "com.example.game", true);
    auto other = makeBundle(folder, "Apps/Game.app/Wrapper/Tool.app", "com.example.tool", true);
    makeBundle(folder, "Apps/Game.app/Wrapper/.Hidden.app", std::nullopt);
    makeBundle(folder, "Apps/Game.app/Wrapper/Data", std::nullopt);
    folder.makeLink("Apps/Game.app/Wrapper/Linked.app", inner);
    folder.makeLink("Shortcut", folder / "Apps");

    EXPECT_EQ(equivalentApplicationPaths(outer, "com.example.game"), (Paths{outer, inner}));
    EXPECT_EQ(equivalentApplicationPaths(folder / "Shortcut/Game.app", "  com.example.game\n"),
              (Paths{outer, inner}));
    // No identifier given and none in the outer bundle: every application folder in Wrapper.
    EXPECT_EQ(equivalentApplicationPaths(outer, std::nullopt), (Paths{outer, inner, other}));
    // From the inner bundle: an identifier of spaces is read from the bundle instead.
    EXPECT_EQ(equivalentApplicationPaths(inner, "   "), (Paths{inner, outer}));
    EXPECT_EQ(equivalentApplicationPaths("/Nowhere/Notes.app", "com.apple.Notes"),
              (Paths{"/Nowhere/Notes.app"}));
    // A resolver that looks inside from the folder it opened finds the same paths.
    makeBundle(folder, "Apps/Linked.app", std::nullopt);
    folder.makeLink("Apps/Linked.app/Wrapper", outer + "/Wrapper");
    CanonicalPathResolver resolver;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& application :
             {outer, folder / "Shortcut/Game.app", folder / "Apps/Linked.app",
              folder / "Apps/Missing.app", inner, std::string("/Nowhere/Notes.app")}) {
            for (const auto& identifier :
                 {std::optional<std::string>("com.example.game"), std::optional<std::string>()}) {
                EXPECT_EQ(equivalentApplicationPathsOfCanonicalPath(
                              resolver.canonicalPath(application), identifier, &resolver),
                          equivalentApplicationPaths(application, identifier))
                    << application;
            }
        }
    }

    EXPECT_EQ(wrappedApplicationBundleURLs(folder / "Shortcut/Game.app"),
              (std::vector<std::string>{folder / "Shortcut/Game.app/Wrapper/Game.app",
                                        folder / "Shortcut/Game.app/Wrapper/Tool.app"}));
    EXPECT_TRUE(wrappedApplicationBundleURLs(inner).empty());
    EXPECT_FALSE(isApplicationBundleDirectory(folder / "Apps/Game.app/Wrapper/Linked.app"));
    EXPECT_FALSE(isApplicationBundleDirectory(folder / "Apps/Game.app/Wrapper/Missing.app"));
}

TEST(ApplicationIdentityTest, AnUnreadableBundleNeverRefusesAnIdentifier) {
    TemporaryFolder folder;
    auto declared = makeBundle(folder, "Notes.app", " com.apple.Notes ");
    auto silent = makeBundle(folder, "Silent.app", "  ");
    EXPECT_TRUE(bundleIdentifierMatches(declared, "com.apple.Notes"));
    EXPECT_FALSE(bundleIdentifierMatches(declared, "com.apple.notes"));
    EXPECT_TRUE(bundleIdentifierMatches(declared, std::nullopt));
    EXPECT_TRUE(bundleIdentifierMatches(silent, "com.apple.notes"));
    EXPECT_TRUE(bundleIdentifierMatches(folder / "Missing.app", "com.apple.notes"));
}

TEST(ApplicationIdentityTest, DockTileStringsNameApplicationsByFileURLOrPath) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"file:///Applications/Safari.app/", "/Applications/Safari.app"},
        {" /Applications/Safari.app\n", "/Applications/Safari.app"},
        {"file:///System/Applications/System%20Settings.app/",
         "/System/Applications/System Settings.app"},
        {"FILE://localhost/Applications/Mail.APP", "/Applications/Mail.APP"},
        {"file:///Applications/../Apps/./Notes.app/", "/Apps/Notes.app"},
        {"file:///Users/a/Documents/", std::nullopt},
        {"file:///Users/a/report.pdf", std::nullopt},
        {"https://example.com/Safari.app", std::nullopt},
        {"file:///Applications/Bad%2.app", std::nullopt},
        {"file:///Applications/Two Words.app", std::nullopt},
        {"://Applications/Safari.app", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dockTileApplicationURL(c.text), c.expected) << c.text;
    }
}

TEST(ApplicationIdentityTest, DockEntriesOfOtherShapesYieldNothing) {
    TemporaryFolder folder;
    auto real = makeBundle(folder, "Apps/Editor.app", std::nullopt);
    folder.makeLink("Linked", folder / "Apps");
    auto tile = [](platform::PropertyValue url) {
        return platform::PropertyValue(PropertyDictionary{
            {"tile-data", PropertyDictionary{{"file-data", PropertyDictionary{
                                                               {"_CFURLString", std::move(url)},
                                                               {"_CFURLStringType", 15},
                                                           }}}}});
    };
    PropertyArray entries{
        tile("file:///Applications/Safari.app/"),
        tile("/Applications/Safari.app"),
        tile(42),
        tile("file:///Users/a/Downloads/"),
        tile("file://" + folder.path() + "/Linked/Editor.app/"),
        PropertyDictionary{{"tile-data", "file:///Applications/Mail.app/"}},
        PropertyDictionary{{"tile-data", PropertyDictionary{}}},
        "file:///Applications/Notes.app/",
    };
    EXPECT_EQ(dockPersistentApplicationURLs(entries),
              (std::vector<std::string>{"/Applications/Safari.app", folder / "Linked/Editor.app"}));
    EXPECT_EQ(dockPersistentApplicationPaths(entries), (Paths{"/Applications/Safari.app", real}));
    EXPECT_TRUE(dockPersistentApplicationPaths({}).empty());
}

TEST(ApplicationIdentityTest, InstalledLookupReadsTheIdentifierTheBundleDeclares) {
    TemporaryFolder folder;
    auto notes = makeBundle(folder, "Notes.app", " com.apple.Notes ");
    platform::ScopedServiceOverride<ApplicationLookup> restored(nullptr);
    installLauncherApplicationLookup();
    const auto& lookup = ApplicationLookup::current();
    EXPECT_EQ(lookup.bundleIdentifier(platform::URL::fileURL(notes, true)), " com.apple.Notes ");
    EXPECT_EQ(lookup.bundleIdentifier(platform::URL::fileURL(folder / "Missing.app", true)),
              std::nullopt);
    EXPECT_EQ(lookup.bundleIdentifier(*platform::URL::parse("https://example.com/Notes.app")),
              std::nullopt);
    // What the catalog cannot know keeps the file-name answer.
    EXPECT_EQ(lookup.displayName(platform::URL::fileURL(notes, true), std::nullopt), "Notes");
}

} // namespace

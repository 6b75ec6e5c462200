#include "launcher/catalog/LauncherFileSearch.h"
#include "launcher/catalog/LauncherFolderHelpers.h"

#include "platform/text/CurrentLocale.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

namespace fs = LauncherFileSearch;
using Strings = std::vector<std::string>;

TEST(LauncherFileSearchTest, QueryWordsAndTerms) {
    platform::ScopedLocaleOverride locale("en_US");
    EXPECT_EQ(fs::queryWords("  Café\tRÉSUMÉ\n 2024 "), (Strings{"Café", "RÉSUMÉ", "2024"}));
    EXPECT_EQ(fs::queryWords(" \n\t "), Strings{});
    EXPECT_EQ(fs::normalizedQueryTerms("Café  RÉSUMÉ ＡＢ"), (Strings{"cafe", "resume", "ab"}));
}

TEST(LauncherFileSearchTest, Escaping) {
    EXPECT_EQ(fs::escapedPredicateValue("50%*off?"), "50%\\*off\\?");
    EXPECT_EQ(fs::escapedPredicateValue("\"hi\""), "\\\"hi\\\"");
    EXPECT_EQ(fs::escapedPredicateValue("a\\b"), "a\\\\b");
    EXPECT_EQ(fs::escapedPredicateValue("plain-é"), "plain-é");
}

TEST(LauncherFileSearchTest, SpotlightPredicates) {
    using Predicates = fs::SpotlightPredicates;
    struct Case {
        const char* query;
        std::optional<Predicates> expected;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"a", Predicates{}},
        {"é",
         Predicates{R"((kMDItemDisplayName = "*é*"cd || kMDItemFSName = "*é*"cd))", std::nullopt}},
        {"ab", Predicates{R"((kMDItemDisplayName = "ab*"cdw || kMDItemFSName = "ab*"cdw))",
                          R"(kMDItemTextContent = "ab*"cdw)"}},
        {"a report",
         Predicates{R"((kMDItemDisplayName = "a*"cdw || kMDItemFSName = "a*"cdw) && )"
                    R"((kMDItemDisplayName = "report*"cdw || kMDItemFSName = "report*"cdw))",
                    R"((kMDItemDisplayName = "a*"cdw || kMDItemFSName = "a*"cdw) && )"
                    R"(kMDItemTextContent = "report*"cdw)"}},
        {"a b", Predicates{R"((kMDItemDisplayName = "a*"cdw || kMDItemFSName = "a*"cdw) && )"
                           R"((kMDItemDisplayName = "b*"cdw || kMDItemFSName = "b*"cdw))",
                           std::nullopt}},
        {"café", Predicates{R"((kMDItemDisplayName = "*café*"cd || kMDItemFSName = "*café*"cd))",
                            R"(kMDItemTextContent = "café*"cdw)"}},
        {"50%*off?",
         Predicates{
             R"((kMDItemDisplayName = "50%\*off\?*"cdw || kMDItemFSName = "50%\*off\?*"cdw))",
             R"(kMDItemTextContent = "50%\*off\?*"cdw)"}},
        {R"(say "hi")",
         Predicates{R"((kMDItemDisplayName = "say*"cdw || kMDItemFSName = "say*"cdw) && )"
                    R"((kMDItemDisplayName = "\"hi\"*"cdw || kMDItemFSName = "\"hi\"*"cdw))",
                    R"(kMDItemTextContent = "say*"cdw && kMDItemTextContent = "\"hi\"*"cdw)"}},
    };
    for (const auto& c : cases) {
        const auto predicates = fs::spotlightPredicates(c.query);
        EXPECT_EQ(predicates.has_value(), c.expected.has_value()) << c.query;
        if (predicates && c.expected) {
            EXPECT_EQ(predicates->namePredicate, c.expected->namePredicate) << c.query;
            EXPECT_EQ(predicates->contentPredicate, c.expected->contentPredicate) << c.query;
        }
    }
}

TEST(LauncherFileSearchTest, NameLists) {
    EXPECT_EQ(fs::developerFolderNames().size(), 53u);
    EXPECT_TRUE(fs::developerFolderNames().contains("node_modules"));
    EXPECT_TRUE(fs::developerFolderNames().contains("SwiftExplicitPrecompiledModules"));
    EXPECT_FALSE(fs::developerFolderNames().contains("Node_Modules"));
    EXPECT_EQ(fs::hiddenHomeFolderNames().size(), 14u);
    EXPECT_EQ(fs::hiddenHomeFolderStems().size(), 7u);
    EXPECT_EQ(fs::protectedSystemRoots().size(), 8u);
    EXPECT_EQ(fs::userLibraryPath().substr(fs::userLibraryPath().size() - 8), "/Library");
}

TEST(LauncherFileSearchTest, ProtectedAndBuildPaths) {
    EXPECT_TRUE(fs::isProtectedSystemPath("/Library"));
    EXPECT_TRUE(fs::isProtectedSystemPath("/Library/Fonts/a.ttf"));
    EXPECT_FALSE(fs::isProtectedSystemPath("/LibraryX/a"));
    EXPECT_TRUE(fs::isProtectedSystemPath(fs::userLibraryPath() + "/Mail/x.eml"));
    EXPECT_FALSE(fs::isProtectedSystemPath("/Users/ann/Documents/a.txt"));

    const auto library = fs::userLibraryPath();
    EXPECT_EQ(fs::protectedScopePaths({"/Users/ann/Projects", library + "/Mobile Documents/",
                                       "/opt/tools/./share", "/Users/ann/Projects"}),
              (Strings{library + "/Mobile Documents", "/opt/tools/share"}));

    EXPECT_TRUE(fs::isBuildProductsPath({"/", "x", "Build", "Products", "a"}));
    EXPECT_TRUE(fs::isBuildProductsPath({"/", "Build", "Intermediates.noindex"}));
    EXPECT_FALSE(fs::isBuildProductsPath({"/", "build", "Products"}));
    EXPECT_FALSE(fs::isBuildProductsPath({"/", "Build", "x", "Products"}));
    EXPECT_FALSE(fs::isBuildProductsPath({"Build"}));

    EXPECT_TRUE(fs::isDerivedDataProductsPath("DerivedData", {"Logs", "Products"}));
    EXPECT_TRUE(fs::isDerivedDataProductsPath("build", {"Index.noindex"}));
    EXPECT_TRUE(fs::isDerivedDataProductsPath("Build", {"App.build"}));
    EXPECT_FALSE(fs::isDerivedDataProductsPath("Build", {"Sources", "README"}));
    EXPECT_FALSE(fs::isDerivedDataProductsPath("Output", {"Products"}));
}

TEST(LauncherFileSearchTest, Eligibility) {
    const auto library = fs::userLibraryPath();
    const fs::NameSet developer = fs::developerFolderNames();
    const fs::NameSet userOnly = {"Secret"};
    struct Case {
        std::string url;
        bool isPackage;
        bool hasHiddenName;
        Strings scopes;
        bool allowsHiddenPath;
        const fs::NameSet* excluded;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"/Users/ann/Documents/report.pdf", false, false, {}, false, &developer, true},
        {"https://example.com/a.pdf", false, false, {}, false, &developer, false},
        {"/Users/ann/.profile", false, true, {}, false, &developer, false},
        {"/Users/ann/.config/app/settings.json", false, false, {}, false, &developer, false},
        {"/Users/ann/.config/app/settings.json", false, false, {}, true, &developer, true},
        {"/Users/ann/.config/.DS_Store", false, true, {}, true, &developer, false},
        {"/Users/ann/.config/._notes.txt", false, true, {}, true, &developer, false},
        {"/Users/ann/Pictures/.localized/a.png", false, false, {}, true, &developer, false},
        {"/Users/ann/Folder/Icon\r", false, false, {}, false, &developer, false},
        {"/Users/ann/web/node_modules/lib/deep/index.js",
         false,
         false,
         {},
         false,
         &developer,
         false},
        {"/Users/ann/web/node_modules/lib/deep/index.js", false, false, {}, false, &userOnly, true},
        {"/Users/ann/Secret/plan.txt", false, false, {}, false, &userOnly, false},
        {"/Users/ann/src/App.build/x.o", false, false, {}, false, &userOnly, false},
        {"/Users/ann/src/Build/Products/Debug/a.txt", false, false, {}, false, &userOnly, false},
        {"/Users/ann/src/build/Products/Debug/a.txt", false, false, {}, false, &userOnly, true},
        {"/Users/ann/src/build/Products/Debug/a.txt", false, false, {}, false, &developer, false},
        {"/Users/ann/Example.app/Contents/Info.plist", false, false, {}, false, &developer, false},
        {"/Users/ann/Tools.BUNDLE/readme.txt", false, false, {}, false, &developer, false},
        {"/Users/ann/Example.app", true, false, {}, false, &developer, false},
        {"/Users/ann/Downloads/setup.PKG", false, false, {}, false, &developer, false},
        {"/Users/ann/Code/Game.xcodeproj", true, false, {}, false, &developer, true},
        {"/Users/ann/Code/Notes.rtfd", true, false, {}, false, &developer, false},
        {"/Users/ann/Code/Notes.rtfd", false, false, {}, false, &developer, true},
        {"/Library/Fonts/a.ttf", false, false, {}, false, &developer, false},
        {"/LibraryX/a.txt", false, false, {}, false, &developer, true},
        {library + "/Mobile Documents/a.txt", false, false, {}, false, &developer, false},
        {library + "/Mobile Documents/sub/a.txt",
         false,
         false,
         {library + "/Mobile Documents"},
         false,
         &developer,
         true},
        {library + "/Mail/a.eml",
         false,
         false,
         {library + "/Mobile Documents"},
         false,
         &developer,
         false},
        {"/Users/ann/./Documents/../Documents/a.txt", false, false, {}, false, &developer, true},
        {fs::ownBundlePath(), false, false, {}, false, &userOnly, false},
    };
    for (const auto& c : cases) {
        const auto scopes = fs::protectedScopePaths(c.scopes);
        EXPECT_EQ(fs::isEligibleResultURL(c.url, c.isPackage, c.hasHiddenName, scopes,
                                          c.allowsHiddenPath, *c.excluded),
                  c.expected)
            << c.url << (c.allowsHiddenPath ? " (hidden allowed)" : "");
    }
}

TEST(LauncherFileSearchTest, DefaultUserFolders) {
    EXPECT_EQ(defaultUserFolderURLs("/Users/ann/"),
              (Strings{"/Users/ann/Desktop", "/Users/ann/Documents", "/Users/ann/Downloads"}));
    EXPECT_TRUE(isInsideDefaultUserFolder("/Users/ann/Documents", "/Users/ann"));
    EXPECT_TRUE(isInsideDefaultUserFolder("/Users/ann/Desktop/x/../y.txt", "/Users/ann"));
    EXPECT_FALSE(isInsideDefaultUserFolder("/Users/ann/DocumentsOld/a", "/Users/ann"));
    EXPECT_FALSE(isInsideDefaultUserFolder("/Users/ann/Documents/../Music", "/Users/ann"));
}

TEST(LauncherFileSearchTest, FolderAccess) {
    const Strings guarded = {"/Users/ann/Documents", "/Users/ann/Desktop"};
    EXPECT_TRUE(isAllowedByFolderAccess("/Users/ann/Music/a.mp3", guarded, {}, {}));
    EXPECT_FALSE(isAllowedByFolderAccess("/Users/ann/Documents/a.txt", guarded, {}, {}));
    EXPECT_TRUE(isAllowedByFolderAccess("/Users/ann/Documents/a.txt", guarded,
                                        {"/Users/ann/Documents"}, {}));
    EXPECT_TRUE(isAllowedByFolderAccess("/Users/ann/Desktop/p/a.txt", guarded, {},
                                        {"/Users/ann/Desktop/p/"}));
    EXPECT_FALSE(isAllowedByFolderAccess("/Users/ann/Desktop/q/a.txt", guarded, {},
                                         {"/Users/ann/Desktop/p"}));
}

TEST(LauncherFileSearchTest, AncestorFolders) {
    EXPECT_EQ(ancestorFolderURLs("/"), Strings{"/"});
    EXPECT_EQ(ancestorFolderURLs("/Users/ann/Notes/a.txt"),
              (Strings{"/", "/Users", "/Users/ann", "/Users/ann/Notes", "/Users/ann/Notes/a.txt"}));
    EXPECT_EQ(ancestorFolderURLs("/Users/ann/./x/../Notes/"),
              (Strings{"/", "/Users", "/Users/ann", "/Users/ann/Notes"}));
}

} // namespace
} // namespace tarvello

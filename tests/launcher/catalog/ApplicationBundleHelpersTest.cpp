#include "launcher/catalog/ApplicationBundleHelpers.h"

#include "launcher/catalog/StringsTable.h"
#include "platform/fs/Paths.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello;
using namespace tarvello::testing;
using Paths = std::vector<std::string>;

namespace {

class ApplicationBundleHelpersTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TemporaryFolder folder;
    FileManager files;
    std::string root = platform::canonicalPath(folder.path());

    // A bundle declaring the given names in its Info.plist.
    std::string bundle(const std::string& relative, const std::string& declared = {},
                       const std::string& declaredDisplay = {}) {
        auto path = folder.makeFolder(relative + "/Contents");
        std::ofstream(path + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << (declared.empty() ? "" : "<key>CFBundleName</key><string>" + declared + "</string>")
            << (declaredDisplay.empty()
                    ? ""
                    : "<key>CFBundleDisplayName</key><string>" + declaredDisplay + "</string>")
            << "</dict></plist>\n";
        return root + "/" + relative;
    }
    void strings(const std::string& bundlePath, const std::string& language,
                 const std::string& text) {
        auto lproj = bundlePath + "/Contents/Resources/" + language + ".lproj";
        std::filesystem::create_directories(lproj);
        std::ofstream(lproj + "/InfoPlist.strings") << text;
    }
};

TEST_F(ApplicationBundleHelpersTest, EnumerationFindsBundlesTwoFoldersDownOnly) {
    folder.makeFolder("Apps/Direct.app/Contents/Helpers/Nested.app");
    folder.makeFolder("Apps/One/Two/Deep.app");
    folder.makeFolder("Apps/One/Two/Three/TooDeep.app");
    folder.makeFolder("Apps/.Hidden/Secret.app");
    folder.makeFolder("Elsewhere/Linked.app");
    folder.makeLink("Apps/Link.app", root + "/Elsewhere/Linked.app");
    EXPECT_EQ(enumerateApplicationBundles(root + "/Apps", files, 2),
              (Paths{root + "/Apps/Direct.app", root + "/Elsewhere/Linked.app",
                     root + "/Apps/One/Two/Deep.app"}));
    EXPECT_TRUE(enumerateApplicationBundles(root + "/Missing", files, 2).empty());
}

TEST_F(ApplicationBundleHelpersTest, CleanedNames) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"Safari.app", "Safari"},  {"Notes.APP", "Notes"}, {".app", ".app"},
        {" Notes.app\n", "Notes"}, {"  \n", std::nullopt}, {std::nullopt, std::nullopt},
        {"Tool", "Tool"},          {"x.app ", "x"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(cleanedApplicationName(input), expected) << input.value_or("(none)");
    }
}

TEST_F(ApplicationBundleHelpersTest, DisplayNamePrefersTheUsersFileNameThenLocalizedNames) {
    auto renamed = bundle("My Editor.app", "Editor");
    strings(renamed, "de", "\"CFBundleDisplayName\" = \"Bearbeiter\";");
    EXPECT_EQ(resolveApplicationDisplayName(renamed, {"de"}, std::nullopt, files), "My Editor");

    auto notes = bundle("Notes.app", "Notes");
    strings(notes, "de", "/* localized */\n\"CFBundleDisplayName\" = \"Notizen\";\n");
    EXPECT_EQ(resolveApplicationDisplayName(notes, {"de_DE"}, std::nullopt, files), "Notizen");
    EXPECT_EQ(resolveApplicationDisplayName(notes, {}, std::string("Given"), files), "Given");

    // The missing marker and a blank value move on to the next candidate.
    auto mail = bundle("Mail.app", "Mail");
    strings(mail, "fr",
            "CFBundleDisplayName = \"\\UF8FFco.morvane.Tarvello.missing.CFBundleDisplayName\";\n"
            "CFBundleName = \"  \";");
    EXPECT_EQ(resolveApplicationDisplayName(mail, {"fr"}, std::nullopt, files), "Mail");

    auto utf16 = bundle("Maps.app", "Maps");
    std::u16string text = u"\uFEFF\"CFBundleName\" = \"Karten\";";
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    strings(utf16, "de", bytes);
    EXPECT_EQ(resolveApplicationDisplayName(utf16, {"de"}, std::nullopt, files), "Karten");
    EXPECT_EQ(resolveApplicationDisplayName(root + "/Plain.app", {"de"}, std::nullopt, files),
              "Plain");
}

// A desktop entry's file name is an identifier: its own name, else the one given, else the
// identifier without its extension.
TEST_F(ApplicationBundleHelpersTest, ADesktopEntryIsNamedByItsOwnName) {
    auto handlers = std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installed{handlers};
    const auto entry = root + "/org.example.Editor.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nName=Editor\n";
    EXPECT_EQ(resolveApplicationDisplayName(entry, {"de"}, std::string("editor"), files), "editor");
    EXPECT_EQ(resolveApplicationDisplayName(entry, {"de"}, std::nullopt, files),
              "org.example.Editor");
    handlers->setApplicationInformation(entry, {{"CFBundleDisplayName", "Texteditor"}});
    EXPECT_EQ(resolveApplicationDisplayName(entry, {"de"}, std::string("editor"), files),
              "Texteditor");
}

TEST_F(ApplicationBundleHelpersTest, StringsTablesRefuseBrokenText) {
    EXPECT_EQ(parseStringsTable("a = \"b\"; // end\n\"c\\n\" = d;"),
              (std::map<std::string, std::string>{{"a", "b"}, {"c\n", "d"}}));
    EXPECT_EQ(parseStringsTable("a = \"b\""), std::nullopt);
    EXPECT_EQ(parseStringsTable("a = \"b"), std::nullopt);
    EXPECT_EQ(parseStringsTable("<plist version=\"1.0\"><dict><key>k</key><string>v</string>"
                                "</dict></plist>"),
              (std::map<std::string, std::string>{{"k", "v"}}));
}

TEST_F(ApplicationBundleHelpersTest, ConfiguredApplicationsFallBackToTheFirstExistingPath) {
    folder.makeFolder("Second.app");
    KnownApplication known{
        "Editor", "com.example.unknown", {root + "/First.app", root + "/./Second.app/"}};
    EXPECT_EQ(resolveConfiguredApplicationURL(known, files), root + "/Second.app");
    EXPECT_EQ(
        resolveConfiguredApplicationURL({"Editor", std::nullopt, {root + "/None.app"}}, files),
        std::nullopt);
}

TEST_F(ApplicationBundleHelpersTest, PreferredLocalizationsComeFromTheEnvironment) {
    env.process().setEnvironment({{"LANGUAGE", "de_DE:fr"}, {"LANG", "en_GB.UTF-8"}});
    EXPECT_EQ(preferredLocalizations(), (Paths{"de_DE", "fr", "en_GB"}));
    env.process().setEnvironment({{"LC_ALL", "C"}, {"LANG", "sv_SE.UTF-8"}});
    EXPECT_TRUE(preferredLocalizations().empty());
}

} // namespace

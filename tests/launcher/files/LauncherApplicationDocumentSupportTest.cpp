#include "launcher/files/LauncherApplicationDocumentSupport.h"

#include "platform/core/PropertyList.h"

#include "LauncherFilesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using platform::PropertyArray;
using platform::PropertyDictionary;
using Support = LauncherApplicationDocumentSupport;

PropertyDictionary documentTypes(PropertyArray types) {
    return {{"CFBundleDocumentTypes", std::move(types)}};
}

class LauncherApplicationDocumentSupportTest : public testing::LauncherFilesTest {
protected:
    // A bundle folder with this information dictionary.
    std::string bundle(const std::string& name, const PropertyDictionary& information) {
        const auto path = folder.makeFolder(name + "/Contents");
        std::ofstream(path + "/Info.plist")
            << *platform::PropertyList::encode(information, platform::PropertyList::Format::xml);
        return folder / name;
    }
};

TEST_F(LauncherApplicationDocumentSupportTest, DocumentTypesThatDeclareFolders) {
    struct Case {
        const char* name;
        PropertyDictionary documentType;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"folder type", {{"LSItemContentTypes", PropertyArray{"public.folder"}}}, true},
        {"in capitals", {{"LSItemContentTypes", PropertyArray{"PUBLIC.FOLDER"}}}, true},
        {"role none",
         {{"CFBundleTypeRole", " NONE "}, {"LSItemContentTypes", PropertyArray{"public.folder"}}},
         false},
        {"rank none",
         {{"LSHandlerRank", "none"}, {"LSItemContentTypes", PropertyArray{"public.folder"}}},
         false},
        {"role of another type",
         {{"CFBundleTypeRole", 3}, {"CFBundleTypeOSTypes", PropertyArray{"fold"}}},
         true},
        {"a known type counts by conformance only",
         {{"LSItemContentTypes", PropertyArray{"public.directory"}}},
         false},
        {"an unknown folder name",
         {{"LSItemContentTypes", PropertyArray{"com.apple.folder"}}},
         true},
        {"OS type FOLD", {{"CFBundleTypeOSTypes", PropertyArray{"FOLD"}}}, true},
        {"OS type disk", {{"CFBundleTypeOSTypes", PropertyArray{"disk"}}}, true},
        {"OS type wildcard", {{"CFBundleTypeOSTypes", PropertyArray{"****"}}}, false},
        {"types of another shape",
         {{"LSItemContentTypes", PropertyArray{"public.folder", 1}}},
         false},
    };
    for (const auto& [name, documentType, counts] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Support::documentTypeDeclaresFolderSupport(documentType), counts);
    }
}

TEST_F(LauncherApplicationDocumentSupportTest, ServicesThatAcceptFolders) {
    EXPECT_TRUE(Support::serviceDeclaresFolderSupport(
        {{"NSSendTypes", PropertyArray{"public.directory"}}}));
    EXPECT_FALSE(
        Support::serviceDeclaresFolderSupport({{"NSSendTypes", PropertyArray{"public.folder"}}}));
    EXPECT_TRUE(Support::serviceDeclaresFolderSupport(
        {{"NSSendFileTypes", PropertyArray{"public.folder"}}}));
    EXPECT_FALSE(Support::serviceDeclaresFolderSupport(
        {{"CFBundleTypeRole", "None"}, {"NSSendFileTypes", PropertyArray{"public.plain-text"}}}));
}

TEST_F(LauncherApplicationDocumentSupportTest, TheLocalizedDictionaryIsReadOnlyWithoutTheKey) {
    const PropertyDictionary folders =
        documentTypes({PropertyDictionary{{"LSItemContentTypes", PropertyArray{"public.folder"}}}});
    const PropertyDictionary text = documentTypes(
        {PropertyDictionary{{"LSItemContentTypes", PropertyArray{"public.plain-text"}}}});
    EXPECT_TRUE(Support::folderSupportOfDictionaries({}, folders).declaresDocumentOpenSupport);
    EXPECT_FALSE(Support::folderSupportOfDictionaries(text, folders).declaresDocumentOpenSupport);
    // A list that is not one of dictionaries counts as absent.
    EXPECT_TRUE(Support::folderSupportOfDictionaries(documentTypes({"x"}), folders)
                    .declaresDocumentOpenSupport);

    const auto serviceOnly = Support::folderSupportOfDictionaries(
        {{"NSServices",
          PropertyArray{PropertyDictionary{{"NSSendFileTypes", PropertyArray{"public.folder"}}}}}},
        {});
    EXPECT_EQ(serviceOnly, (Support::FolderSupport{false, true}));
}

TEST_F(LauncherApplicationDocumentSupportTest, BundlesAreReadOnceIn30SecondsOfUptime) {
    const auto path =
        bundle("Viewer.app", documentTypes({PropertyDictionary{
                                 {"LSItemContentTypes", PropertyArray{"public.folder"}}}}));
    std::filesystem::create_directory_symlink(path, folder / "Link.app");
    EXPECT_EQ(Support::folderSupport(folder / "Link.app"), (Support::FolderSupport{true, false}));

    std::filesystem::remove_all(path + "/Contents"); // changes show only once the entry is old
    env.scheduler().advance(29.9);
    EXPECT_TRUE(Support::folderSupport(path).declaresDocumentOpenSupport);
    env.scheduler().advance(0.1);
    EXPECT_EQ(Support::folderSupport(path), (Support::FolderSupport{}));

    EXPECT_EQ(Support::folderSupport(folder / "Missing.app"), (Support::FolderSupport{}));
}

TEST_F(LauncherApplicationDocumentSupportTest, TheSystemsOwnRecordComesFirst) {
    handlers->setApplicationInformation(
        "/usr/share/applications/files.desktop",
        documentTypes(
            {PropertyDictionary{{"LSItemContentTypes", PropertyArray{"public.folder"}}}}));
    EXPECT_TRUE(Support::folderSupport("/usr/share/applications/files.desktop")
                    .declaresDocumentOpenSupport);
}

} // namespace
} // namespace tarvello

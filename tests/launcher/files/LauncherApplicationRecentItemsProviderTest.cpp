#include "launcher/files/LauncherApplicationRecentItemsProvider.h"

#include "platform/core/PropertyList.h"
#include "platform/fs/Paths.h"

#include "LauncherFilesFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using Kind = LauncherRecentItem::Kind;
using Provider = LauncherApplicationRecentItemsProvider;
using Candidate = LauncherApplicationRecentItemsRanking::Candidate;

class LauncherApplicationRecentItemsProviderTest : public testing::LauncherFilesTest {
protected:
    // An application bundle; `information` beyond its identifier.
    std::string bundle(const std::string& name, std::optional<std::string> identifier,
                       platform::PropertyDictionary information = {}) {
        const auto contents = folder.makeFolder(name + "/Contents");
        if (identifier) {
            information.emplace("CFBundleIdentifier", *identifier);
        }
        std::ofstream(contents + "/Info.plist")
            << *platform::PropertyList::encode(information, platform::PropertyList::Format::xml);
        return folder / name;
    }
    static LauncherApplicationItem application(const std::string& path,
                                               std::optional<std::string> identifier) {
        return {.name = platform::lastPathComponent(path),
                .target = LauncherApplicationTarget::installedApplication(path),
                .bundleIdentifier = std::move(identifier)};
    }
    LauncherRecentItem item(const std::string& name, Kind kind = Kind::file) {
        return {.title = name, .url = folder / name, .kind = kind};
    }
    std::vector<Candidate> candidates(const LauncherApplicationItem& app,
                                      const std::vector<LauncherRecentItem>& items) {
        return Provider::candidates(app, items, provider);
    }
    static std::vector<int> ranks(const std::vector<Candidate>& candidates) {
        std::vector<int> result;
        for (const auto& candidate : candidates) {
            result.push_back(candidate.compatibilityRank);
        }
        return result;
    }

    Provider::CandidateProvider provider;
    std::string editor = bundle("Editor.app", "com.example.Editor");
    std::string editorCopy = bundle("Editor Copy.app", "com.example.editor ");
    std::string viewer = bundle("Viewer.app", "com.example.viewer");
    std::string mail = bundle("Mail.app", "com.example.mail");
    LauncherApplicationItem editorItem = application(editor, "com.example.editor");
};

TEST_F(LauncherApplicationRecentItemsProviderTest, HandlerPositionsAndDefaultsOfEveryCopy) {
    handlers->addCopy("com.example.editor", editorCopy);
    handlers->setHandlersForPath(folder / "a.txt", {.applications = {viewer, mail, editor}});
    handlers->setHandlersForPath(folder / "b.txt", {.applications = {editorCopy, viewer, editor}});
    handlers->setHandlersForPath(folder / "c.txt",
                                 {.applications = {viewer}, .defaultApplication = editorCopy});
    handlers->setHandlersForPath(folder / "d.txt", {.applications = {viewer, mail}});

    const auto found =
        candidates(editorItem, {item("a.txt"), item("b.txt"), item("c.txt"), item("d.txt")});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_THAT(ranks(found), ElementsAre(2, 0, 0));
    EXPECT_FALSE(found[0].isDefaultApplication);
    EXPECT_TRUE(found[2].isDefaultApplication);
    EXPECT_EQ(found[2].originalIndex, 2);
    EXPECT_EQ(found[2].canonicalKey, folder / "c.txt");
}

TEST_F(LauncherApplicationRecentItemsProviderTest, FoldersByDeclaredSupportOrByTheFolderType) {
    const auto finder =
        bundle("Files.app", "com.example.files",
               {{"CFBundleDocumentTypes",
                 platform::PropertyArray{platform::PropertyDictionary{
                     {"LSItemContentTypes", platform::PropertyArray{"public.folder"}}}}}});
    const auto servicing = bundle(
        "Service.app", "com.example.service",
        {{"NSServices", platform::PropertyArray{platform::PropertyDictionary{
                            {"NSSendTypes", platform::PropertyArray{"public.directory"}}}}}});
    folder.makeFolder("Work");
    handlers->setHandlersForPath(folder / "Work", {.applications = {viewer, finder}});

    const auto declared =
        candidates(application(finder, "com.example.files"), {item("Work", Kind::folder)});
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_EQ(declared[0].compatibilityRank, 0); // declared, whatever the list says
    EXPECT_TRUE(
        candidates(application(servicing, "com.example.service"), {item("Work", Kind::folder)})
            .empty());

    // A folder no application is listed for takes the handlers of the folder type.
    handlers->setHandlersForContentType("public.folder", {.applications = {servicing}});
    folder.makeFolder("Other");
    EXPECT_EQ(
        candidates(application(servicing, "com.example.service"), {item("Other", Kind::folder)})
            .size(),
        1u);
}

TEST_F(LauncherApplicationRecentItemsProviderTest, ContentTypesOfFilesWithoutHandlers) {
    handlers->setHandlersForContentType("com.apple.xcode.project", {.applications = {editor}});
    handlers->setHandlersForContentType("public.data", {.applications = {editor}});
    handlers->setContentType(folder / "blob", "public.data");
    const auto found = candidates(editorItem, {item("App.xcodeproj"), item("blob"), item("x.bin")});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].item.title, "App.xcodeproj");
    EXPECT_EQ(handlers->contentTypeQueryCount(), 1); // generic and unknown types ask nothing

    EXPECT_EQ(recentItemContentType(item("notes.TXT")), "public.plain-text");
    handlers->setContentType(folder / "photo", "public.png");
    EXPECT_EQ(recentItemContentType(item("photo")), "public.png");
    EXPECT_EQ(recentItemContentType(item("Work", Kind::folder)), "public.folder");
    EXPECT_EQ(recentItemContentType(item("notes. ")), std::nullopt);
}

TEST_F(LauncherApplicationRecentItemsProviderTest, EvidenceIsAskedOnceIn30SecondsAndBounded) {
    handlers->setHandlersForExtension("txt", {.applications = {editor}});
    candidates(editorItem, {item("a.txt")});
    env.scheduler().advance(29.9);
    candidates(application(viewer, "com.example.viewer"), {item("a.txt")});
    EXPECT_EQ(handlers->urlQueryCount(), 1);
    env.scheduler().advance(0.1);
    candidates(editorItem, {item("a.txt")});
    EXPECT_EQ(handlers->urlQueryCount(), 2);

    std::vector<LauncherRecentItem> many;
    for (int index = 0; index < 257; ++index) {
        many.push_back(item("many" + std::to_string(index) + ".txt"));
        env.scheduler().advance(0.001);
    }
    for (const auto& each : many) {
        provider.handlerEvidenceForItem(each);
        env.scheduler().advance(0.001);
    }
    EXPECT_EQ(provider.itemEvidenceCount(), Provider::itemEvidenceLimit);
    const int queries = handlers->urlQueryCount();
    provider.handlerEvidenceForItem(many.back()); // kept
    EXPECT_EQ(handlers->urlQueryCount(), queries);
    provider.handlerEvidenceForItem(item("a.txt")); // the oldest went first
    EXPECT_EQ(handlers->urlQueryCount(), queries + 1);

    for (int index = 0; index < 65; ++index) {
        provider.handlerEvidenceForContentType("com.example.type" + std::to_string(index),
                                               platform::Clock::current().uptime());
        env.scheduler().advance(0.001);
    }
    EXPECT_EQ(provider.contentTypeEvidenceCount(), Provider::contentTypeEvidenceLimit);
}

TEST_F(LauncherApplicationRecentItemsProviderTest, IdentityAndWhatIsNeverAsked) {
    handlers->setHandlersForExtension("txt", {.applications = {editor}});
    EXPECT_THAT(uniqueApplicationURLs({editor, editorCopy, viewer, folder / "A", folder / "B"}),
                ElementsAre(editor, viewer, folder / "A", folder / "B"));

    candidates(application(viewer, std::nullopt), {item("a.txt")});
    EXPECT_EQ(handlers->copyQueryCount(), 0);

    LauncherApplicationItem wine{.name = "Game",
                                 .target = LauncherApplicationTarget::bundlelessWine({})};
    const int queries = handlers->urlQueryCount();
    EXPECT_TRUE(candidates(wine, {item("b.txt")}).empty());
    EXPECT_EQ(handlers->urlQueryCount(), queries);
}

} // namespace
} // namespace tarvello

#include "CatalogTestSupport.h"

#include "launcher/catalog/CanonicalPathResolver.h"
#include "platform/fs/Paths.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

TEST(CanonicalPathResolverTest, AgreesWithTheFileSystemWalkWhileReusingResolvedFolders) {
    TemporaryFolder folder;
    folder.makeFolder("Volume/Apps/Editor.app");
    folder.makeFolder("Volume/Other/Tool.app");
    folder.makeLink("Apps", folder / "Volume/Apps");
    folder.makeLink("Volume/Relative", "Apps");
    folder.makeLink("Volume/Up", "../Volume/Other");
    folder.makeLink("Chain", folder / "Volume/Relative");
    folder.makeLink("Volume/Apps/Linked.app", "../Other/Tool.app");
    folder.makeLink("Loop", folder / "Loop");

    const std::string paths[] = {
        folder / "Apps/Editor.app",
        folder / "Apps/./Editor.app/",
        folder / "Apps/Missing/../Editor.app",
        folder / "Volume/Relative/Editor.app",
        folder / "Volume/Up/Tool.app",
        folder / "Chain/Editor.app",
        folder / "Apps/Linked.app",
        folder / "Chain/Linked.app",
        folder / "Apps/Gone.app/Contents",
        folder / "Loop/Game.app",
        folder / "Apps/Editor.app/../Editor.app",
        "/",
        "/Applications/Notes.app",
        "relative/Notes.app",
    };
    CanonicalPathResolver resolver;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& path : paths) {
            EXPECT_EQ(resolver.canonicalPath(path), platform::canonicalPath(path)) << path;
        }
    }
    EXPECT_EQ(resolver.canonicalPath(folder / "Chain/Linked.app"),
              folder / "Volume/Other/Tool.app");
}

} // namespace

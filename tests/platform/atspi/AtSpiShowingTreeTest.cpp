#include "platform/atspi/AtSpiShowingTree.h"

#include "platform/dbus/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarvello::testing {

struct FakeAtSpiReference {
    QString bus;
    QDBusObjectPath path;
};

struct FakeAtSpiBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const FakeAtSpiReference& value) {
    argument.beginStructure();
    argument << value.bus << value.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeAtSpiReference& value) {
    argument.beginStructure();
    argument >> value.bus >> value.path;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const FakeAtSpiBox& value) {
    argument.beginStructure();
    argument << value.x << value.y << value.width << value.height;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeAtSpiBox& value) {
    argument.beginStructure();
    argument >> value.x >> value.y >> value.width >> value.height;
    argument.endStructure();
    return argument;
}

} // namespace tarvello::testing

Q_DECLARE_METATYPE(tarvello::testing::FakeAtSpiReference)
Q_DECLARE_METATYPE(tarvello::testing::FakeAtSpiBox)

namespace tarvello::testing {
namespace {

using namespace platform;

constexpr int frameSide = 1000;

// An application whose window holds `lists` lists side by side, each claiming `claimed`
// children, of which those `shows` names say they show. Any index is answered with a child.
struct FakeLists {
    QString service;
    std::int64_t claimed = 0;
    int lists = 1;
    int listHeight = frameSide;
    std::function<bool(std::int64_t)> shows;
    std::atomic<std::size_t> askedByIndex{0};

    std::optional<QDBusMessage> answer(const QDBusMessage& call) {
        const auto path = call.path();
        const auto member = call.member();
        const bool row = path.count('/') == 3;
        const bool list = path.startsWith("/list/") && !row;
        if (member == "Get" && call.arguments().size() == 2) {
            auto name = call.arguments()[1].toString();
            if (name == "ToolkitName" || name == "Version") {
                return call.createReply(QVariant::fromValue(
                    QDBusVariant(name == "Version" ? QString("1.0") : QString("fake"))));
            }
        }
        if (member == "GetChildren") {
            QList<FakeAtSpiReference> children;
            if (path == "/root") {
                children.push_back(reference("/frame"));
            } else if (path == "/frame") {
                for (int index = 0; index < lists; ++index) {
                    children.push_back(reference(QString("/list/%1").arg(index)));
                }
            }
            return call.createReply(QVariant::fromValue(children));
        }
        if (member == "GetChildAtIndex" && list) {
            ++askedByIndex;
            return call.createReply(QVariant::fromValue(
                reference(QString("%1/%2").arg(path).arg(call.arguments().value(0).toInt()))));
        }
        if (member == "GetState") {
            // showing and visible
            const uint onShow = (1u << 25) | (1u << 30);
            bool on = !row || shows(path.section('/', 3).toLongLong());
            return call.createReply(QVariant::fromValue(QList<uint>{on ? onShow : 0u, 0u}));
        }
        if (member == "GetExtents") {
            const int width = frameSide / lists;
            const int left = list || row ? path.section('/', 2, 2).toInt() * width : 0;
            FakeAtSpiBox box{left, 0, list || row ? width : frameSide, frameSide};
            box.height = list ? listHeight : row ? 1 : frameSide;
            return call.createReply(QVariant::fromValue(box));
        }
        if (member == "GetAll") {
            QVariantMap properties{{"Name", path}};
            properties["ChildCount"] = list ? QVariant::fromValue(qlonglong(claimed))
                                            : QVariant(path == "/frame" ? lists : 0);
            return call.createReply(QVariant::fromValue(properties));
        }
        if (member == "GetRole") {
            return call.createReply(QVariant::fromValue(uint(row ? 56 : list ? 31 : 23)));
        }
        if (member == "GetRoleName") {
            return call.createReply(QString(row ? "list item" : list ? "list" : "frame"));
        }
        return call.createErrorReply(QDBusError::UnknownMethod, member);
    }

    FakeAtSpiReference reference(const QString& path) const {
        return {service, QDBusObjectPath(path)};
    }
};

class AtSpiShowingTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureCoreApplication();
        qDBusRegisterMetaType<FakeAtSpiReference>();
        qDBusRegisterMetaType<QList<FakeAtSpiReference>>();
        qDBusRegisterMetaType<FakeAtSpiBox>();
    }

    // The tree read from the made-up application, with every list's children counted.
    std::optional<AtSpiShowingTree> read(FakeLists& fake, std::size_t maximumNodes) {
        // A name of its own each time: the bus lets go of the last one in its own time.
        static int made = 0;
        fake.service = QString("org.example.Lists%1").arg(++made);
        FakeBusService application(bus.address(), fake.service.toStdString(),
                                   [&fake](const QDBusMessage& call) { return fake.answer(call); });
        auto connection = DBusConnection::open(bus.address());
        if (!application.isRegistered() || !connection) {
            ADD_FAILURE() << "no made-up application on the test's bus";
            return std::nullopt;
        }
        AtSpiBus atSpi(nullptr, connection);
        return readAtSpiShowingTree(atSpi, {fake.service.toStdString(), "/root"}, maximumNodes, 60);
    }

    static std::size_t rowsRead(const AtSpiShowingTree& tree) {
        std::size_t rows = 0;
        for (const auto& object : tree.objects) {
            rows +=
                object.reference.path.find("/list/") == 0 &&
                std::count(object.reference.path.begin(), object.reference.path.end(), '/') == 3;
        }
        return rows;
    }

    PrivateBus bus;
};

// A list's count of children and their states are the application's word: a list claiming
// millions of children on show is asked for no more of them than the walk has room for, and
// looking for those that show costs a bounded number of requests however many lists there are.
TEST_F(AtSpiShowingTreeTest, AListClaimingMillionsOnShowIsAskedForNoMoreThanTheWalkKeeps) {
    ASSERT_TRUE(bus.isRunning());
    struct Case {
        const char* name;
        std::int64_t claimed;
        int lists;
        int listHeight;
        bool anyShows;
        std::size_t maximumNodes;
        std::size_t mostAsked;
        std::size_t rows;
        bool cut;
    };
    const auto all = std::int64_t(2'000'000);
    for (const auto& test : std::vector<Case>{
             // Its extents put all of it in sight: taken at its word, up to the walk's bound on
             // one container's children.
             {"all in sight", all, 1, frameSide, true, 6000, 4096 + 2, 4096, false},
             // A small part in sight, the guess from its extents misses: found by halving, then
             // cut to the room the walk has left.
             {"part in sight", all, 1, 100 * frameSide, true, 200, 197 + 64, 197, true},
             // A count beyond a 32-bit index.
             {"beyond 32 bits", std::int64_t(1) << 40, 1, frameSide, true, 200, 197 + 2, 197, true},
             // Hundreds of lists none of whose children show.
             {"none shows", all, 300, frameSide, false, 400, 2 * 400, 0, true},
         }) {
        SCOPED_TRACE(test.name);
        FakeLists fake;
        fake.claimed = test.claimed;
        fake.lists = test.lists;
        fake.listHeight = test.listHeight;
        fake.shows = [&](std::int64_t) { return test.anyShows; };
        auto tree = read(fake, test.maximumNodes);
        ASSERT_TRUE(tree);
        EXPECT_LE(fake.askedByIndex.load(), test.mostAsked);
        EXPECT_EQ(rowsRead(*tree), test.rows);
        EXPECT_LE(tree->objects.size(), test.maximumNodes);
        EXPECT_EQ(tree->cut, test.cut);
    }
}

} // namespace
} // namespace tarvello::testing

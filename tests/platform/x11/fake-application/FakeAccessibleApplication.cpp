// An application made up for the tests of walks over the accessibility bus: one X window titled
// "Fake Tree" and, on the bus, a frame with a tree of push buttons below it that no toolkit
// would build.
//   --nodes N       buttons below the frame, numbered breadth first
//   --fanout F      children of each object (1: a chain N deep)
//   --cycle         the first button's last child is the frame, its own ancestor
//   --quit-after K  the process ends, without a word, on the K-th request for children
//   --cache         it lists its objects in bulk ("org.a11y.atspi.Cache")
//   --cache-gaps    ... leaving out every seventh button, whose parents are then read one by one
// Or, with --notices FILE, the desktop's notification service alone: each notice's summary and
// body are added to FILE, one line each.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

struct Reference {
    QString bus;
    QDBusObjectPath path;
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Action {
    QString name;
    QString description;
    QString keys;
};

struct CacheItem {
    Reference object;
    Reference application;
    Reference parent;
    int index = 0;
    int childCount = 0;
    QStringList interfaces;
    QString name;
    uint role = 0;
    QString description;
    QList<uint> states;
};

} // namespace

Q_DECLARE_METATYPE(Reference)
Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(CacheItem)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& value) {
    argument.beginStructure();
    argument << value.bus << value.path;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& value) {
    argument.beginStructure();
    argument >> value.bus >> value.path;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Box& value) {
    argument.beginStructure();
    argument << value.x << value.y << value.width << value.height;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Box& value) {
    argument.beginStructure();
    argument >> value.x >> value.y >> value.width >> value.height;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Action& value) {
    argument.beginStructure();
    argument << value.name << value.description << value.keys;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Action& value) {
    argument.beginStructure();
    argument >> value.name >> value.description >> value.keys;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const CacheItem& value) {
    argument.beginStructure();
    argument << value.object << value.application << value.parent << value.index << value.childCount
             << value.interfaces << value.name << value.role << value.description << value.states;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, CacheItem& value) {
    argument.beginStructure();
    argument >> value.object >> value.application >> value.parent >> value.index >>
        value.childCount >> value.interfaces >> value.name >> value.role >> value.description >>
        value.states;
    argument.endStructure();
    return argument;
}

constexpr const char* prefix = "/org/a11y/atspi/accessible";
constexpr const char* cachePath = "/org/a11y/atspi/cache";
constexpr const char* title = "Fake Tree";
constexpr int windowWidth = 600;
constexpr int windowHeight = 400;

struct Options {
    long nodes = 0;
    long fanout = 8;
    bool cycle = false;
    long quitAfter = 0;
    bool cache = false;
    bool cacheGaps = false;
};

// Object -1 is the application's root, 0 the frame, 1..N the buttons.
class Tree final : public QDBusVirtualObject {
public:
    Tree(Options options, xcb_connection_t* display, xcb_window_t window)
        : options_(options), display_(display), window_(window) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        connection.send(answer(message, connection.baseService()));
        return true;
    }

private:
    QDBusMessage answer(const QDBusMessage& message, const QString& bus) {
        if (message.path() == cachePath) {
            return options_.cache && message.member() == "GetItems"
                       ? message.createReply(QVariant::fromValue(cacheItems(bus)))
                       : message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        auto node = nodeOf(message.path());
        const auto member = message.member();
        if (node < -1) {
            return message.createErrorReply(QDBusError::UnknownObject, message.path());
        }
        if (member == "GetChildren") {
            if (options_.quitAfter > 0 && ++childRequests_ >= options_.quitAfter) {
                _exit(0);
            }
            QList<Reference> children;
            for (auto child : childrenOf(node)) {
                children.push_back(reference(bus, child));
            }
            return message.createReply(QVariant::fromValue(children));
        }
        if (member == "GetRoleName") {
            return message.createReply(QString(node == -1  ? "application"
                                               : node == 0 ? "frame"
                                                           : "push button"));
        }
        if (member == "GetState") {
            // enabled, sensitive, showing, visible
            QList<uint> words{(1u << 8) | (1u << 24) | (1u << 25) | (1u << 30), 0u};
            return message.createReply(QVariant::fromValue(words));
        }
        if (member == "GetExtents") {
            return message.createReply(QVariant::fromValue(extentsOf(node)));
        }
        if (member == "GetActions") {
            QList<Action> actions;
            if (node > 0) {
                actions.push_back({"click", "", ""});
            }
            return message.createReply(QVariant::fromValue(actions));
        }
        if (member == "GetIndexInParent") {
            return message.createReply(node > 0 ? int((node - 1) % options_.fanout) : 0);
        }
        if (member == "Get" && message.arguments().size() == 2) {
            auto name = message.arguments()[1].toString();
            if (name == "Name") {
                return variantReply(message,
                                    node == 0 ? QString(title) : QString("Button %1").arg(node));
            }
            if (name == "Parent") {
                auto parent = node == -1 ? Reference{"", QDBusObjectPath("/org/a11y/atspi/null")}
                                         : reference(bus, node == 0 ? -1 : parentOf(node));
                return variantReply(message, QVariant::fromValue(parent));
            }
            if (name == "ToolkitName") {
                return variantReply(message, QString("fake"));
            }
            if (name == "Version") {
                return variantReply(message, QString("1.0"));
            }
        }
        if (member == "Set") {
            return message.createReply();
        }
        return message.createErrorReply(QDBusError::UnknownMethod, member);
    }

    // Every object but the root, as a toolkit's cache lists them (role 43: a push button).
    QList<CacheItem> cacheItems(const QString& bus) const {
        QList<CacheItem> items;
        const QList<uint> states{(1u << 8) | (1u << 24) | (1u << 25) | (1u << 30), 0u};
        const QStringList interfaces{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component",
                                     "org.a11y.atspi.Action"};
        for (long node = 0; node <= options_.nodes; ++node) {
            if (options_.cacheGaps && node > 0 && node % 7 == 0) {
                continue;
            }
            auto parent = node == 0 ? -1 : parentOf(node);
            items.push_back({reference(bus, node), reference(bus, -1), reference(bus, parent),
                             node == 0 ? 0 : int((node - 1) % options_.fanout),
                             int(childrenOf(node).size()), interfaces,
                             node == 0 ? QString(title) : QString("Button %1").arg(node),
                             node == 0 ? 23u : 43u, QString(), states});
        }
        return items;
    }

    static QDBusMessage variantReply(const QDBusMessage& message, const QVariant& value) {
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }

    static long nodeOf(const QString& path) {
        if (path == QString(prefix) + "/root") {
            return -1;
        }
        bool number = false;
        auto node = path.mid(int(std::strlen(prefix)) + 1).toLong(&number);
        return number ? node : -2;
    }

    Reference reference(const QString& bus, long node) const {
        return {bus, QDBusObjectPath(node == -1 ? QString(prefix) + "/root"
                                                : QString("%1/%2").arg(prefix).arg(node))};
    }

    std::vector<long> childrenOf(long node) const {
        if (node == -1) {
            return {0};
        }
        std::vector<long> children;
        for (long child = node * options_.fanout + 1;
             child <= node * options_.fanout + options_.fanout && child <= options_.nodes;
             ++child) {
            children.push_back(child);
        }
        if (options_.cycle && node == 1) {
            children.push_back(0);
        }
        return children;
    }

    long parentOf(long node) const { return (node - 1) / options_.fanout; }

    // The window's place on the screen, then the buttons in a grid over it.
    Box extentsOf(long node) {
        if (!origin_) {
            auto cookie = xcb_translate_coordinates(
                display_, window_, xcb_setup_roots_iterator(xcb_get_setup(display_)).data->root, 0,
                0);
            if (auto* reply = xcb_translate_coordinates_reply(display_, cookie, nullptr)) {
                origin_ = Box{reply->dst_x, reply->dst_y, windowWidth, windowHeight};
                std::free(reply);
            }
        }
        auto window = origin_.value_or(Box{0, 0, windowWidth, windowHeight});
        if (node <= 0) {
            return window;
        }
        auto cell = node - 1;
        return {window.x + int(cell % 20) * 30, window.y + int((cell / 20) % 13) * 30, 28, 28};
    }

    Options options_;
    xcb_connection_t* display_;
    xcb_window_t window_;
    std::optional<Box> origin_;
    long childRequests_ = 0;
};

xcb_atom_t atom(xcb_connection_t* display, const char* name) {
    auto cookie = xcb_intern_atom(display, 0, std::uint16_t(std::strlen(name)), name);
    auto* reply = xcb_intern_atom_reply(display, cookie, nullptr);
    xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t openWindow(xcb_connection_t* display) {
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(display)).data;
    auto window = xcb_generate_id(display);
    xcb_create_window(display, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, windowWidth,
                      windowHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                      nullptr);
    std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(display, XCB_PROP_MODE_REPLACE, window, atom(display, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(display, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, std::uint32_t(std::strlen(title)), title);
    xcb_change_property(display, XCB_PROP_MODE_REPLACE, window, atom(display, "_NET_WM_NAME"),
                        atom(display, "UTF8_STRING"), 8, std::uint32_t(std::strlen(title)), title);
    const char windowClass[] = "fake-tree\0FakeTree";
    xcb_change_property(display, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof(windowClass), windowClass);
    xcb_map_window(display, window);
    xcb_flush(display);
    return window;
}

Options parse(const QStringList& arguments) {
    Options options;
    for (int index = 1; index < arguments.size(); ++index) {
        auto next = [&] { return index + 1 < arguments.size() ? arguments[++index].toLong() : 0; };
        if (arguments[index] == "--nodes") {
            options.nodes = next();
        } else if (arguments[index] == "--fanout") {
            options.fanout = std::max(1L, next());
        } else if (arguments[index] == "--cycle") {
            options.cycle = true;
        } else if (arguments[index] == "--quit-after") {
            options.quitAfter = next();
        } else if (arguments[index] == "--cache") {
            options.cache = true;
        } else if (arguments[index] == "--cache-gaps") {
            options.cache = true;
            options.cacheGaps = true;
        }
    }
    return options;
}

} // namespace

// The session's notification service ("org.freedesktop.Notifications"), as far as "Notify".
class Notices final : public QDBusVirtualObject {
public:
    explicit Notices(QString file) : file_(std::move(file)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        auto arguments = message.arguments();
        if (message.member() != "Notify" || arguments.size() != 8) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        QFile out(file_);
        if (out.open(QIODevice::Append)) {
            out.write((arguments[3].toString() + "\n" + arguments[4].toString() + "\n").toUtf8());
        }
        connection.send(message.createReply(QVariant::fromValue(uint(++shown_))));
        return true;
    }

private:
    QString file_;
    uint shown_ = 0;
};

int serveNotices(const QCoreApplication& application, const QString& file) {
    Notices notices(file);
    auto session = QDBusConnection::sessionBus();
    if (!session.registerVirtualObject("/org/freedesktop/Notifications", &notices) ||
        !session.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "the notification service is taken\n");
        return 1;
    }
    return application.exec();
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (auto at = application.arguments().indexOf("--notices"); at > 0) {
        return serveNotices(application, application.arguments().value(at + 1));
    }
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    qDBusRegisterMetaType<Box>();
    qDBusRegisterMetaType<Action>();
    qDBusRegisterMetaType<QList<Action>>();
    qDBusRegisterMetaType<CacheItem>();
    qDBusRegisterMetaType<QList<CacheItem>>();
    auto options = parse(application.arguments());

    auto* display = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto window = openWindow(display);

    auto address = QDBusConnection::sessionBus()
                       .call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                            "org.a11y.Bus", "GetAddress"))
                       .arguments()
                       .value(0)
                       .toString();
    auto bus = QDBusConnection::connectToBus(address, "accessibility");
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    Tree tree(options, display, window);
    bus.registerVirtualObject(prefix, &tree, QDBusConnection::SubPath);
    bus.registerVirtualObject(cachePath, &tree);
    auto embed = QDBusMessage::createMethodCall(
        "org.a11y.atspi.Registry", QString(prefix) + "/root", "org.a11y.atspi.Socket", "Embed");
    embed << QVariant::fromValue(
        Reference{bus.baseService(), QDBusObjectPath(QString(prefix) + "/root")});
    bus.asyncCall(embed);
    return application.exec();
}

#include "platform/dbus/DBusQtValues.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <QStringList>

namespace tarvello::platform {

namespace {

// A hostile peer can nest containers deeply; deeper values are dropped.
constexpr int maximumDepth = 64;

DBusValue fromVariant(const QVariant& variant, int depth);

DBusValue fromArgument(const QDBusArgument& argument, int depth) {
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return fromVariant(argument.asVariant(), depth);
    case QDBusArgument::ArrayType:
    case QDBusArgument::StructureType: {
        bool isArray = argument.currentType() == QDBusArgument::ArrayType;
        isArray ? argument.beginArray() : argument.beginStructure();
        DBusValue::Array items;
        while (!argument.atEnd()) {
            items.push_back(fromArgument(argument, depth + 1));
        }
        isArray ? argument.endArray() : argument.endStructure();
        return items;
    }
    case QDBusArgument::MapType: {
        argument.beginMap();
        DBusValue::Dictionary entries;
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            auto key = fromArgument(argument, depth + 1);
            auto value = fromArgument(argument, depth + 1);
            argument.endMapEntry();
            std::string text;
            if (auto keyText = key.text()) {
                text = *keyText;
            } else if (auto number = key.integer()) {
                text = std::to_string(*number);
            } else if (auto flag = key.boolean()) {
                text = *flag ? "true" : "false";
            }
            entries.insert_or_assign(std::move(text), std::move(value));
        }
        argument.endMap();
        return entries;
    }
    default:
        return {};
    }
}

DBusValue fromVariant(const QVariant& variant, int depth) {
    if (depth > maximumDepth) {
        return {};
    }
    switch (variant.metaType().id()) {
    case QMetaType::Bool:
        return variant.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(variant.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<std::uint64_t>(variant.toULongLong());
    case QMetaType::Double:
        return variant.toDouble();
    case QMetaType::QString:
        return variant.toString().toStdString();
    case QMetaType::QStringList: {
        DBusValue::Array items;
        for (const auto& item : variant.toStringList()) {
            items.emplace_back(item.toStdString());
        }
        return items;
    }
    case QMetaType::QByteArray: {
        DBusValue::Array items;
        for (char byte : variant.toByteArray()) {
            items.emplace_back(static_cast<std::uint64_t>(static_cast<unsigned char>(byte)));
        }
        return items;
    }
    default:
        break;
    }
    if (variant.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return DBusObjectPath{variant.value<QDBusObjectPath>().path().toStdString()};
    }
    if (variant.metaType() == QMetaType::fromType<QDBusSignature>()) {
        return variant.value<QDBusSignature>().signature().toStdString();
    }
    if (variant.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return fromVariant(variant.value<QDBusVariant>().variant(), depth + 1);
    }
    if (variant.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return fromArgument(variant.value<QDBusArgument>(), depth + 1);
    }
    return {};
}

} // namespace

DBusValue dbusValueFromVariant(const QVariant& variant) {
    return fromVariant(variant, 0);
}

namespace {

template <class Value>
QVariant basicVariant(const Value& value) {
    using T = std::decay_t<Value>;
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>) {
        return QVariant(value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return QVariant::fromValue(static_cast<int>(value));
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return QVariant::fromValue(static_cast<uint>(value));
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return QVariant::fromValue(static_cast<qlonglong>(value));
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return QVariant::fromValue(static_cast<qulonglong>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return QVariant(QString::fromStdString(value));
    } else if constexpr (std::is_same_v<T, DBusObjectPath>) {
        return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(value.value)));
    } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
        return QVariant::fromValue(QList<int>(value.begin(), value.end()));
    } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
        static const int registered = (qDBusRegisterMetaType<QMap<QString, QString>>(), 0);
        (void)registered;
        QMap<QString, QString> entries;
        for (const auto& [key, entry] : value) {
            entries.insert(QString::fromStdString(key), QString::fromStdString(entry));
        }
        return QVariant::fromValue(entries);
    } else {
        QStringList items;
        for (const auto& item : value) {
            items.push_back(QString::fromStdString(item));
        }
        return QVariant(items);
    }
}

// Marshals one field of a structure with its exact bus type.
template <class Value>
void appendField(QDBusArgument& argument, const Value& value) {
    using T = std::decay_t<Value>;
    if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
        argument << QList<int>(value.begin(), value.end());
    } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
        argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        for (const auto& [key, entry] : value) {
            argument.beginMapEntry();
            argument << QString::fromStdString(key) << QString::fromStdString(entry);
            argument.endMapEntry();
        }
        argument.endMap();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        argument << basicVariant(value).toStringList();
    } else if constexpr (std::is_same_v<T, DBusObjectPath>) {
        argument << QDBusObjectPath(QString::fromStdString(value.value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        argument << QString::fromStdString(value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        argument << static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        argument << static_cast<uint>(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        argument << static_cast<qlonglong>(value);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        argument << static_cast<qulonglong>(value);
    } else {
        argument << value;
    }
}

} // namespace

QVariant variantFromDBusArgument(const DBusArgument& argument) {
    return std::visit(
        [](const auto& value) -> QVariant {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DBusStructure>) {
                QDBusArgument structure;
                structure.beginStructure();
                for (const auto& field : value.fields) {
                    std::visit([&](const auto& item) { appendField(structure, item); }, field);
                }
                structure.endStructure();
                return QVariant::fromValue(structure);
            } else if constexpr (std::is_same_v<T, DBusVariant>) {
                return QVariant::fromValue(QDBusVariant(
                    std::visit([](const auto& item) { return basicVariant(item); }, value.value)));
            } else if constexpr (std::is_same_v<T, DBusVariantDictionary>) {
                QVariantMap entries;
                for (const auto& [key, entry] : value) {
                    entries.insert(QString::fromStdString(key),
                                   std::visit([](const auto& item) { return basicVariant(item); },
                                              entry.value));
                }
                return QVariant(entries);
            } else {
                return basicVariant(value);
            }
        },
        argument);
}

} // namespace tarvello::platform

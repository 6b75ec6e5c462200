#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"

#include <nlohmann/json.hpp>

namespace tarvello {

namespace {

using Store = LauncherApplicationIndexCacheStore;

bool isBoundedText(const std::string& text, std::int64_t maximumBytes) {
    return !text.empty() && static_cast<std::int64_t>(text.size()) <= maximumBytes &&
           text.find('\0') == std::string::npos;
}

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key,
                                        bool* wrongType) {
    auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        *wrongType = true;
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<Store::Record> decodeRecord(const nlohmann::json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    bool wrongType = false;
    auto name = optionalText(object, "name", &wrongType);
    auto path = optionalText(object, "path", &wrongType);
    auto identifier = optionalText(object, "bundleIdentifier", &wrongType);
    std::optional<platform::Date> addedAt;
    if (auto found = object.find("addedAt"); found != object.end()) {
        if (!found->is_number()) {
            return std::nullopt;
        }
        addedAt = platform::Date{found->get<double>()};
    }
    if (wrongType || !name || !path) {
        return std::nullopt;
    }
    return Store::Record{std::move(*name), std::move(*path), std::move(identifier), addedAt};
}

} // namespace

bool LauncherApplicationIndexCacheStore::isValidRecord(const Record& record, const Limits& limits) {
    return isBoundedText(record.name, limits.maximumNameLength) &&
           isBoundedText(record.path, limits.maximumPathLength) && record.path.front() == '/' &&
           (!record.bundleIdentifier ||
            isBoundedText(*record.bundleIdentifier, limits.maximumBundleIdentifierLength));
}

std::optional<std::vector<LauncherApplicationIndexCacheStore::Record>>
LauncherApplicationIndexCacheStore::decodeRecords(std::string_view bytes, const Limits& limits) {
    if (static_cast<std::int64_t>(bytes.size()) > limits.maximumFileSize) {
        return std::nullopt;
    }
    auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_array() ||
        static_cast<std::int64_t>(document.size()) > limits.maximumRecordCount) {
        return std::nullopt;
    }
    std::vector<Record> records;
    records.reserve(document.size());
    for (const auto& element : document) {
        auto record = decodeRecord(element);
        if (!record || !isValidRecord(*record, limits)) {
            return std::nullopt;
        }
        records.push_back(std::move(*record));
    }
    return records;
}

std::optional<std::string>
LauncherApplicationIndexCacheStore::encodeRecords(const std::vector<Record>& records,
                                                  const Limits& limits) {
    if (static_cast<std::int64_t>(records.size()) > limits.maximumRecordCount) {
        return std::nullopt;
    }
    auto document = nlohmann::ordered_json::array();
    for (const auto& record : records) {
        if (!isValidRecord(record, limits)) {
            return std::nullopt;
        }
        nlohmann::ordered_json object;
        object["name"] = record.name;
        object["path"] = record.path;
        if (record.bundleIdentifier) {
            object["bundleIdentifier"] = *record.bundleIdentifier;
        }
        if (record.addedAt) {
            object["addedAt"] = record.addedAt->secondsSinceReferenceDate;
        }
        document.push_back(std::move(object));
    }
    std::string bytes;
    try {
        bytes = document.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // text that is not UTF-8
    }
    if (static_cast<std::int64_t>(bytes.size()) > limits.maximumFileSize) {
        return std::nullopt;
    }
    return bytes;
}

bool LauncherApplicationIndexCacheStore::isSafePathComponent(
    std::string_view name, std::optional<std::size_t> maximumBytes) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
           (!maximumBytes || name.size() <= *maximumBytes);
}

std::optional<std::string>
LauncherApplicationIndexCacheStore::normalizedDirectoryPath(std::string_view path) {
    if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = std::min(path.find('/', start), path.size());
        auto piece = path.substr(start, end - start);
        if (piece == "..") {
            if (kept.empty()) {
                return std::nullopt;
            }
            kept.pop_back();
        } else if (!piece.empty() && piece != ".") {
            kept.push_back(piece);
        }
        start = end + 1;
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string normalized;
    for (auto piece : kept) {
        normalized += "/";
        normalized += piece;
    }
    return normalized;
}

} // namespace tarvello

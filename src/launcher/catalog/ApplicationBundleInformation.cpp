#include "launcher/catalog/ApplicationBundleInformation.h"

#include "platform/core/PropertyList.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

std::optional<platform::PropertyDictionary> dictionaryInFile(const std::string& path) {
    auto bytes = platform::readFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    auto value = platform::PropertyList::decode(*bytes);
    if (!value || !value->is<platform::PropertyDictionary>()) {
        return std::nullopt;
    }
    return *value->get<platform::PropertyDictionary>();
}

} // namespace

bool canOpenBundle(const std::string& path) {
    return platform::isDirectory(path);
}

std::optional<platform::PropertyDictionary> bundleInformationDictionary(const std::string& path) {
    if (!canOpenBundle(path)) {
        return std::nullopt;
    }
    for (const char* relative : {"Contents/Info.plist", "Info.plist"}) {
        if (auto dictionary = dictionaryInFile(platform::appendingPathComponent(path, relative))) {
            return dictionary;
        }
    }
    return std::nullopt;
}

std::optional<std::string> bundleIdentifierOfBundle(const std::string& path) {
    auto information = bundleInformationDictionary(path);
    if (!information) {
        return std::nullopt;
    }
    auto found = information->find("CFBundleIdentifier");
    if (found == information->end() || !found->second.is<std::string>()) {
        return std::nullopt;
    }
    return *found->second.get<std::string>();
}

} // namespace tarvello

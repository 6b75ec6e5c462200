#include "runtime/MainBundle.h"

#include "platform/core/PropertyList.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Trimming.h"

#include <filesystem>
#include <system_error>

namespace tarvello {

using namespace platform;

namespace {

std::string executableFolder() {
    auto executable = MainBundle::executablePath();
    return executable ? std::filesystem::path(*executable).parent_path().string()
                      : std::string(".");
}

} // namespace

MainBundle::MainBundle(PropertyDictionary infoDictionary, std::optional<std::string> resourceFolder,
                       std::optional<std::string> bundlePath)
    : infoDictionary_(std::move(infoDictionary)), resourceFolder_(std::move(resourceFolder)),
      bundlePath_(std::move(bundlePath)) {
    auto found = infoDictionary_.find("CFBundleIdentifier");
    if (found != infoDictionary_.end()) {
        if (const auto* identifier = found->second.get<std::string>();
            identifier && !identifier->empty()) {
            bundleIdentifier_ = *identifier;
        }
    }
}

std::shared_ptr<MainBundle> MainBundle::load(const std::string& folder) {
    PropertyDictionary info;
    if (auto contents = readFile(folder + "/Info.plist")) {
        if (auto decoded = PropertyList::decode(*contents)) {
            if (const auto* dictionary = decoded->get<PropertyDictionary>()) {
                info = *dictionary;
            }
        }
    }
    return std::make_shared<MainBundle>(std::move(info), folder + "/Resources", folder);
}

std::optional<std::string> MainBundle::executablePath() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return executable.string();
}

MainBundle& MainBundle::main() {
    return serviceSlot().get();
}

platform::ServiceSlot<MainBundle>& MainBundle::serviceSlot() {
    static ServiceSlot<MainBundle> instance([] { return MainBundle::load(executableFolder()); });
    return instance;
}

std::optional<std::string> MainBundle::pathForResource(std::string_view name,
                                                       std::string_view extension) const {
    if (!resourceFolder_) {
        return std::nullopt;
    }
    auto path = *resourceFolder_ + "/" + std::string(name) + "." + std::string(extension);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> infoPlistString(std::string_view key) {
    const auto& info = MainBundle::main().infoDictionary();
    auto found = info.find(std::string(key));
    if (found == info.end()) {
        return std::nullopt;
    }
    const auto* text = found->second.get<std::string>();
    if (text == nullptr) {
        return std::nullopt;
    }
    auto value = trimmingWhitespaceAndNewlines(*text);
    if (value.empty() || (value.starts_with("$(") && value.ends_with(")"))) {
        return std::nullopt;
    }
    return value;
}

} // namespace tarvello

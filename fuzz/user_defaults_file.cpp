// The preferences file of the program's own domain, as found on disk at launch.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/fs/AtomicFile.h"

#include <filesystem>
#include <fstream>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

std::string encoded(const PropertyValue& value) {
    return PropertyList::encode(value, PropertyList::Format::binary).value_or("<unencodable>");
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tarvello::fuzz::environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& scheduler = tarvello::fuzz::environment();
    auto input = tarvello::fuzz::textOf(data, size);
    auto folder = tarvello::fuzz::temporaryFolder() / "config";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto path = folder / "co.morvane.Tarvello.plist";
    std::ofstream(path, std::ios::binary).write(input.data(), std::streamsize(input.size()));

    auto decoded = PropertyList::decode(input);
    const auto* dictionary = decoded ? decoded->get<PropertyDictionary>() : nullptr;
    auto domain =
        UserDefaults::makePersistent(path.string(), [](auto& to, auto contents, auto mode) {
            return writeFileAtomically(to, contents, mode);
        });
    if (dictionary) {
        require(domain->keys().size() == dictionary->size(), "a readable file loads every key");
        for (const auto& [key, value] : *dictionary) {
            auto loaded = domain->object(key);
            require(loaded && encoded(*loaded) == encoded(value), "a key loads its value");
        }
    } else {
        require(domain->keys().empty(), "an unreadable file loads nothing");
        auto aside = folder / "co.morvane.Tarvello.plist.unreadable";
        require(!std::filesystem::exists(path), "an unreadable file is moved away");
        require(contentsOf(aside) == input, "an unreadable file is kept as it was");
    }

    require(domain->set("fuzz.marker", std::int64_t{1}), "a plain value can be set");
    require(domain->synchronize(), "the domain saves");
    auto reopened = UserDefaults::openReadOnly(path.string());
    require(reopened != nullptr, "a saved file reads back");
    require(reopened->keys() == domain->keys(), "a saved file keeps every key");
    for (const auto& key : domain->keys()) {
        require(encoded(*reopened->object(key)) == encoded(*domain->object(key)),
                "a saved file keeps every value");
    }
    domain.reset();
    scheduler.runUntilIdle();
    return 0;
}

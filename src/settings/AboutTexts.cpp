#include "settings/AboutTexts.h"

#include "platform/fs/AtomicFile.h"
#include "platform/text/UTF8.h"
#include "runtime/MainBundle.h"

#include <algorithm>

namespace tarvello::AboutTexts {

namespace {

std::optional<std::string> nonEmptyText(const platform::PropertyDictionary& info, const char* key) {
    auto found = info.find(key);
    if (found == info.end()) {
        return std::nullopt;
    }
    const auto* text = found->second.get<std::string>();
    if (text == nullptr || text->empty()) {
        return std::nullopt;
    }
    return *text;
}

bool isMailAddressCharacter(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '<' && c != '>' && c != '"' && c != '\\' && c != '%' &&
           c != '?' && c != '#';
}

} // namespace

std::string versionText(const platform::PropertyDictionary& info) {
    auto text = "Version " + nonEmptyText(info, "CFBundleShortVersionString").value_or("0.0");
    if (auto build = nonEmptyText(info, "CFBundleVersion")) {
        text += " (" + *build + ")";
    }
    return text;
}

std::string supportAddress() {
    return infoPlistString(supportAddressKey).value_or(std::string(defaultSupportAddress));
}

std::optional<std::string> supportMailURL(std::string_view address) {
    if (address.empty() || address.find('@') == std::string_view::npos ||
        !std::all_of(address.begin(), address.end(), [](char c) {
            return isMailAddressCharacter(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    return "mailto:" + std::string(address);
}

std::optional<std::string> loadNoticesText() {
    auto path = MainBundle::main().pathForResource(noticesResourceName, noticesResourceExtension);
    if (!path) {
        return std::nullopt;
    }
    auto contents = platform::readFile(*path);
    if (!contents || !platform::isValidUTF8(*contents)) {
        return std::nullopt;
    }
    return contents;
}

std::string noticesWindowTitle() {
    return std::string(creditsName) + " License & Notices";
}

std::string noticesUnavailableMessage() {
    return "License & Notices Unavailable";
}

std::string noticesUnavailableInformation() {
    return "Tarvello could not load the bundled " + std::string(creditsName) +
           " license and notices.";
}

} // namespace tarvello::AboutTexts

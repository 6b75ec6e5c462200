#include "launcher/commands/LauncherFileManagerName.h"

#include "platform/desktop/ApplicationHandlers.h"
#include "platform/fs/Paths.h"

#include <stdexcept>

namespace tarvello {

std::optional<std::string> launcherFileManagerName() {
    try {
        auto& handlers = platform::ApplicationHandlers::current();
        auto application = handlers.applicationURLToOpenContentType("public.folder");
        if (!application || application->empty()) {
            return std::nullopt;
        }
        if (auto information = handlers.applicationInformation(*application)) {
            auto name = information->find("CFBundleDisplayName");
            if (name != information->end()) {
                if (const auto* text = name->second.get<std::string>(); text && !text->empty()) {
                    return *text;
                }
            }
        }
        auto file = platform::lastPathComponent(*application);
        auto dot = file.rfind('.');
        return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace tarvello

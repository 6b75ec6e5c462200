#include "platform/desktop/UniformTypes.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>

namespace tarvello::platform {

namespace {

struct TypeRecord {
    const char* identifier;
    std::vector<const char*> parents;
    std::vector<const char*> extensions;
    std::vector<const char*> mimeTypes;
    bool isPackage = false;
};

// Parents before children is not required: lookups go by identifier.
const std::vector<TypeRecord>& typeTable() {
    static const std::vector<TypeRecord> table = {
        {"public.item", {}, {}, {}},
        {"public.content", {}, {}, {}},
        {"public.data", {"public.item"}, {}, {"application/octet-stream"}},
        {"public.directory", {"public.item"}, {}, {}},
        {"public.folder", {"public.directory"}, {}, {"inode/directory"}},
        {"public.package", {"public.directory"}, {}, {}},
        {"com.apple.package", {"public.directory"}, {}, {}},
        {"com.apple.bundle", {"public.directory"}, {"bundle"}, {}, true},
        {"com.apple.application-bundle",
         {"com.apple.bundle", "com.apple.package"},
         {"app"},
         {},
         true},
        {"com.apple.framework", {"com.apple.bundle"}, {"framework"}, {}, true},
        {"com.apple.xcode.project", {"com.apple.package"}, {"xcodeproj"}, {}, true},
        {"com.apple.dt.document.workspace", {"com.apple.package"}, {"xcworkspace"}, {}, true},
        {"com.apple.dt.playground", {"com.apple.package"}, {"playground"}, {}, true},
        {"com.apple.photos.library", {"com.apple.package"}, {"photoslibrary"}, {}, true},
        {"com.apple.rtfd", {"com.apple.package", "public.composite-content"}, {"rtfd"}, {}, true},
        {"public.executable", {"public.item"}, {}, {}},
        {"public.unix-executable",
         {"public.data", "public.executable"},
         {},
         {"application/x-executable"}},
        {"public.composite-content", {"public.content"}, {}, {}},
        {"public.text", {"public.data", "public.content"}, {}, {"text/*"}},
        {"public.plain-text", {"public.text"}, {"txt", "text"}, {"text/plain"}},
        {"public.utf8-plain-text", {"public.plain-text"}, {}, {}},
        {"public.source-code", {"public.plain-text"}, {}, {}},
        {"public.script", {"public.source-code"}, {}, {}},
        {"public.shell-script",
         {"public.script"},
         {"sh", "command"},
         {"application/x-shellscript"}},
        {"public.python-script", {"public.script"}, {"py"}, {"text/x-python"}},
        {"public.c-source", {"public.source-code"}, {"c"}, {"text/x-csrc"}},
        {"public.c-header", {"public.source-code"}, {"h"}, {"text/x-chdr"}},
        {"public.c-plus-plus-source",
         {"public.source-code"},
         {"cpp", "cc", "cxx"},
         {"text/x-c++src"}},
        {"public.swift-source", {"public.source-code"}, {"swift"}, {}},
        {"com.netscape.javascript-source",
         {"public.source-code"},
         {"js", "mjs"},
         {"text/javascript"}},
        {"public.json", {"public.text"}, {"json"}, {"application/json"}},
        {"public.xml", {"public.text"}, {"xml"}, {"application/xml", "text/xml"}},
        {"public.yaml", {"public.text"}, {"yaml", "yml"}, {"application/x-yaml"}},
        {"public.html", {"public.text"}, {"html", "htm"}, {"text/html"}},
        {"public.comma-separated-values-text", {"public.text"}, {"csv"}, {"text/csv"}},
        {"net.daringfireball.markdown",
         {"public.plain-text"},
         {"md", "markdown"},
         {"text/markdown"}},
        {"public.rtf", {"public.text"}, {"rtf"}, {"text/rtf", "application/rtf"}},
        {"public.log", {"public.plain-text"}, {"log"}, {}},
        {"public.image", {"public.data", "public.content"}, {}, {"image/*"}},
        {"public.png", {"public.image"}, {"png"}, {"image/png"}},
        {"public.jpeg", {"public.image"}, {"jpg", "jpeg"}, {"image/jpeg"}},
        {"com.compuserve.gif", {"public.image"}, {"gif"}, {"image/gif"}},
        {"public.tiff", {"public.image"}, {"tif", "tiff"}, {"image/tiff"}},
        {"public.heic", {"public.image"}, {"heic"}, {"image/heic"}},
        {"public.svg-image", {"public.image", "public.xml"}, {"svg"}, {"image/svg+xml"}},
        {"org.webmproject.webp", {"public.image"}, {"webp"}, {"image/webp"}},
        {"com.adobe.pdf",
         {"public.data", "public.composite-content"},
         {"pdf"},
         {"application/pdf"}},
        {"public.audiovisual-content", {"public.data", "public.content"}, {}, {}},
        {"public.movie", {"public.audiovisual-content"}, {}, {"video/*"}},
        {"public.mpeg-4", {"public.movie"}, {"mp4"}, {"video/mp4"}},
        {"com.apple.quicktime-movie", {"public.movie"}, {"mov"}, {"video/quicktime"}},
        {"public.audio", {"public.audiovisual-content"}, {}, {"audio/*"}},
        {"public.mp3", {"public.audio"}, {"mp3"}, {"audio/mpeg"}},
        {"com.microsoft.waveform-audio", {"public.audio"}, {"wav"}, {"audio/x-wav"}},
        {"public.archive", {"public.data"}, {}, {}},
        {"public.zip-archive", {"public.archive"}, {"zip"}, {"application/zip"}},
        {"org.gnu.gnu-zip-archive", {"public.archive"}, {"gz"}, {"application/gzip"}},
        {"public.tar-archive", {"public.archive"}, {"tar"}, {"application/x-tar"}},
        {"com.apple.disk-image", {"public.data"}, {"dmg"}, {}},
        {"org.openxmlformats.wordprocessingml.document",
         {"public.data", "public.composite-content"},
         {"docx"},
         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
        {"org.openxmlformats.spreadsheetml.sheet",
         {"public.data", "public.composite-content"},
         {"xlsx"},
         {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}},
        {"org.openxmlformats.presentationml.presentation",
         {"public.data", "public.composite-content"},
         {"pptx"},
         {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
        {"org.oasis-open.opendocument.text",
         {"public.data", "public.composite-content"},
         {"odt"},
         {"application/vnd.oasis.opendocument.text"}},
    };
    return table;
}

const TypeRecord* recordOf(std::string_view identifier) {
    static const auto index = [] {
        std::map<std::string, const TypeRecord*, std::less<>> map;
        for (const auto& record : typeTable()) {
            map.emplace(record.identifier, &record);
        }
        return map;
    }();
    auto found = index.find(identifier);
    return found == index.end() ? nullptr : found->second;
}

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string hexadecimal(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string encoded;
    for (unsigned char byte : text) {
        encoded.push_back(digits[byte >> 4]);
        encoded.push_back(digits[byte & 15]);
    }
    return encoded;
}

std::vector<std::string> parentsOf(const std::string& identifier,
                                   const std::vector<std::string>& dynamicParents) {
    if (const auto* record = recordOf(identifier)) {
        return {record->parents.begin(), record->parents.end()};
    }
    return dynamicParents;
}

} // namespace

std::optional<UniformType> UniformType::withIdentifier(std::string_view identifier) {
    if (recordOf(identifier) == nullptr && !identifier.starts_with("dyn.")) {
        return std::nullopt;
    }
    return UniformType(std::string(identifier));
}

UniformType UniformType::forExtension(std::string_view extension, std::string_view conformingTo) {
    const auto lower = lowercased(extension);
    for (const auto& record : typeTable()) {
        const bool hasExtension = std::any_of(record.extensions.begin(), record.extensions.end(),
                                              [&](const char* known) { return lower == known; });
        if (hasExtension && UniformType(record.identifier).conformsTo(conformingTo)) {
            return UniformType(record.identifier);
        }
    }
    return UniformType("dyn.ext." + hexadecimal(lower), {std::string(conformingTo)});
}

std::optional<UniformType> UniformType::forMIMEType(std::string_view mimeType) {
    const auto lower = lowercased(mimeType);
    for (const auto& record : typeTable()) {
        for (const char* known : record.mimeTypes) {
            if (lower == known) {
                return UniformType(record.identifier);
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> UniformType::typeTree() const {
    std::vector<std::string> tree;
    std::set<std::string> seen;
    std::deque<std::string> pending{identifier_};
    while (!pending.empty()) {
        auto current = std::move(pending.front());
        pending.pop_front();
        if (!seen.insert(current).second) {
            continue;
        }
        for (auto& parent : parentsOf(
                 current, current == identifier_ ? dynamicParents_ : std::vector<std::string>{})) {
            pending.push_back(std::move(parent));
        }
        tree.push_back(std::move(current));
    }
    return tree;
}

bool UniformType::conformsTo(std::string_view identifier) const {
    const auto tree = typeTree();
    return std::find(tree.begin(), tree.end(), identifier) != tree.end();
}

bool UniformType::isPackage() const {
    const auto* record = recordOf(identifier_);
    return record != nullptr && record->isPackage;
}

std::vector<std::string> UniformType::preferredExtensions() const {
    const auto* record = recordOf(identifier_);
    return record ? std::vector<std::string>(record->extensions.begin(), record->extensions.end())
                  : std::vector<std::string>{};
}

std::vector<std::string> UniformType::mimeTypes() const {
    const auto* record = recordOf(identifier_);
    return record ? std::vector<std::string>(record->mimeTypes.begin(), record->mimeTypes.end())
                  : std::vector<std::string>{};
}

} // namespace tarvello::platform

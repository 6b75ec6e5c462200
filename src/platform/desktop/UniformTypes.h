#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Content types by identifier, a small fixed table of what the Launcher meets: parents, file
// extensions, MIME types and whether a folder of the type is a package. A type the table does not
// know is dynamic: its identifier begins with "dyn." and it conforms only to what it was made as.
class UniformType final {
public:
    static std::optional<UniformType> withIdentifier(std::string_view identifier);
    // The table's type for the extension (any case) that conforms to `conformingTo`, else a
    // dynamic type conforming to it.
    static UniformType forExtension(std::string_view extension,
                                    std::string_view conformingTo = "public.data");
    static std::optional<UniformType> forMIMEType(std::string_view mimeType);

    const std::string& identifier() const { return identifier_; }
    bool isDynamic() const { return identifier_.starts_with("dyn."); }
    // Itself, then every ancestor breadth first, each once.
    std::vector<std::string> typeTree() const;
    bool conformsTo(std::string_view identifier) const;
    // A folder with this type's extension is a package.
    bool isPackage() const;
    std::vector<std::string> preferredExtensions() const;
    std::vector<std::string> mimeTypes() const;

    bool operator==(const UniformType&) const = default;

private:
    UniformType(std::string identifier, std::vector<std::string> dynamicParents = {})
        : identifier_(std::move(identifier)), dynamicParents_(std::move(dynamicParents)) {}

    std::string identifier_;
    std::vector<std::string> dynamicParents_;
};

} // namespace tarvello::platform

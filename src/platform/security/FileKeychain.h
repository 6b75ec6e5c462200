#pragma once

#include "platform/security/Keychain.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// The keychain on Linux: one file per item, mode 0600, in a private folder (0700) written
// atomically. The folder sits beside the program's Application Support folder, not inside it,
// because everything inside that folder belongs to the settings database.
class FileKeychain final : public Keychain {
public:
    static constexpr const char* folderName = "co.morvane.Tarvello-keychain";

    // Without a folder the standard one is used, looked up on every call.
    explicit FileKeychain(std::optional<std::string> folder = std::nullopt);

    static std::string standardFolder();
    std::string folder() const;
    // The file of the item a query names, or none when the query cannot name one.
    std::optional<std::string> itemPath(const KeychainQuery& query) const;

    // An item file: a JSON object of the class, service, account and Base64 data. Decoding
    // gives the data when the contents are such an object naming the query's item.
    static std::optional<Bytes> decodeItem(std::string_view contents, const KeychainQuery& query);
    static std::string encodeItem(const KeychainQuery& attributes);

    KeychainReadResult copyMatching(const KeychainQuery& query) override;
    KeychainStatus add(const KeychainQuery& attributes) override;
    KeychainStatus deleteItem(const KeychainQuery& query) override;

private:
    std::optional<std::string> folder_;
    std::atomic<bool> clearedStaleStaging_{false};
};

} // namespace tarvello::platform

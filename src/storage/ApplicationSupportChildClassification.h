#pragma once

namespace tarvello {

// What the folder pass does with one name in the database folder.
enum class ApplicationSupportChildClassification {
    protectedFile, // hardened, verified and kept out of backups one by one
    ignored,       // left alone
    unclassified,  // unknown: keeps the whole folder out of backups while it is there
};

} // namespace tarvello

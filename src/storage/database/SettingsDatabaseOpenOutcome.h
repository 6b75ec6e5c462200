#pragma once

namespace tarvello {

// How an opening step ended.
enum class SettingsDatabaseOpenOutcome {
    opened,   // go on
    recreate, // the file is unreadable: archive it and make it anew
    failed,   // close; the next operation tries again
};

} // namespace tarvello

#pragma once

#include <QIcon>

#include <optional>
#include <string>

namespace tarvello {

// An application's icon as the settings show it: a desktop entry's own Icon (absolute or from
// the icon theme), else the file's icon; empty without a path.
QIcon settingsApplicationIcon(const std::optional<std::string>& path);

} // namespace tarvello

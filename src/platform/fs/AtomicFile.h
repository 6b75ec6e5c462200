#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tarvello::platform {

// Writes the whole file or nothing: a temporary file beside it, fsync, rename over the target,
// fsync of the folder. The folder must exist. Returns false (target untouched) on any failure.
bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode = 0600);

// As `writeFileAtomically`, but never replaces: when a file already has the name, nothing is
// written and errno is EEXIST. On any failure no file is left behind and errno says why.
bool writeNewFileAtomically(const std::string& path, std::string_view contents, mode_t mode = 0600);

// Removes from `folder` what writes left behind when their process ended before finishing: the
// regular files of this user whose name starts with `prefix` and holds `marker` followed by
// "<pid>-<number>" (and maybe a temporary's ".tmp-<pid>-<number>" after it), where no process
// runs under that pid. Temporaries of `writeFileAtomically` for a file "name" are found with
// prefix "name" and marker ".tmp-". Returns how many were removed.
int removeStaleTemporaries(const std::string& folder, std::string_view prefix,
                           std::string_view marker = ".tmp-");

// The whole content of a regular file, or none when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

} // namespace tarvello::platform

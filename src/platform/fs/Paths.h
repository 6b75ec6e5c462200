#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Path strings as the file URLs of the rest of the program use them. All functions but
// `absolutePath`, `resolvingSymlinksInPath` and `canonicalPath` are lexical: they never touch
// the disk.

// Removes "." components, duplicate and trailing slashes, and each ".." with the component
// before it ("/.." is "/"). A relative path keeps the ".." it cannot remove; one that reduces to
// nothing is ".". The empty path stays empty.
std::string standardizedPath(std::string_view path);

// A relative path put under the current working folder; an absolute one unchanged.
std::string absolutePath(std::string_view path);

// The absolute path with every symbolic link that exists along it replaced by its target, as the
// file system would walk it (so ".." after a link leaves the link's target). Components that do
// not exist are kept as they are; a loop of links stops the resolution where it was found.
std::string resolvingSymlinksInPath(std::string_view path);

// Standardised, links resolved and standardised again: the form to compare paths in.
std::string canonicalPath(std::string_view path);

// "/" first for an absolute path, then the names between slashes, without empty ones.
std::vector<std::string> pathComponents(std::string_view path);
// "b" for "/a/b/", "/" for "/", "" for "".
std::string lastPathComponent(std::string_view path);
// "/a" for "/a/b", "/" for "/a" and "/", "" for "a".
std::string deletingLastPathComponent(std::string_view path);
std::string appendingPathComponent(std::string_view path, std::string_view component);

// The text after the last "." of the last component; none for "archive", ".profile", "name."
// and "/". Case as written: callers lower-case it to compare.
std::string pathExtension(std::string_view path);
std::string deletingPathExtension(std::string_view path);
std::string appendingPathExtension(std::string_view path, std::string_view extension);

// True when `path` equals `folder` or lies below it ("/a/bc" is not inside "/a/b"). Compares the
// strings as given: standardise both first.
bool isPathInside(std::string_view path, std::string_view folder);

} // namespace tarvello::platform

// /proc/self/mountinfo: one mount a line, with octal escapes in paths.

#include "FuzzSupport.h"
#include "platform/linux/LinuxMountTable.h"

#include <cstdio>
#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

// As the kernel writes a path: white space, control bytes and backslashes as "\ooo".
std::string escaped(const std::string& text) {
    std::string result;
    for (unsigned char c : text) {
        if (c <= ' ' || c == '\\' || c == 0x7F) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            result += octal;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto mounts = parseMountTable(tarvello::fuzz::textOf(data, size));
    std::string rendered;
    for (const auto& mount : mounts) {
        require(!mount.mountPoint.empty() && !mount.fileSystemType.empty() && !mount.source.empty(),
                "every mount has a place, a type and a source");
        rendered += "1 1 " + mount.deviceNumber + " " + escaped(mount.root) + " " +
                    escaped(mount.mountPoint) + " rw - " + escaped(mount.fileSystemType) + " " +
                    escaped(mount.source) + " rw\n";
    }
    require(parseMountTable(rendered) == mounts, "the mounts read back from their own form");
    return 0;
}

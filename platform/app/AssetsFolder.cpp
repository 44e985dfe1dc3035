/*
 * Takes the first candidate that is given, checking only the installed copy on disk, and reads the
 * binary's path that this copy is found from.
 */
#include "platform/app/AssetsFolder.h"

#include <filesystem>
#include <system_error>

namespace rl::app {

namespace fs = std::filesystem;

std::string ChooseAssetsFolder(const AssetsLookup& lookup) {
    if (!lookup.option.empty()) return lookup.option;
    if (!lookup.environment.empty()) return lookup.environment;
    if (!lookup.executable.empty()) {
        const fs::path installed = fs::path(lookup.executable).parent_path() / ".." / "share" / "rosalume" / "assets";
        std::error_code ec;
        // Folds the "..": /usr/bin/rosalume gives /usr/share/rosalume/assets. With ec, a failed
        // check counts as no folder instead of throwing.
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    return lookup.sourceTree;
}

std::string ExecutablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace rl::app

#pragma once
// Things a user, or a mishap, can leave where the game keeps one of its files,
// and ways to see whether anything touched them.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Files.h"
#include "tests/platform/device/TempDir.h"

namespace rl::testing {

struct OddFile {
    const char* name;
    const char* problem;  // what the reader says about it
    std::function<void(const std::string& path)> make;
    bool rootReadsIt = false;  // root reads past permissions, so the case says nothing then
};

// A settings file with one key, padded to the given size.
inline std::string PaddedSettings(size_t bytes) {
    std::string head = "{\"PPLANG\": 3, \"pad\": \"";
    std::string tail = "\"}\n";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

inline std::vector<OddFile> OddFiles() {
    return {
        {"symlink to /dev/zero", "a character device",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"FIFO", "a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"folder", "a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }},
        {"2 MiB file", "larger than 1048576 bytes", [](const std::string& p) { WriteFile(p, PaddedSettings(2 << 20)); }},
        {"unreadable file", "Permission denied",
         [](const std::string& p) {
             WriteFile(p, "{\"PPLANG\": 3}");
             ::chmod(p.c_str(), 0);
         },
         true},
    };
}

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Changes when anything replaces, writes, renames over or adds to what is at
// path (inode, kind, mode, size, modification time), without reading it.
inline std::string Fingerprint(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return std::string("nothing: ") + std::strerror(errno);
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The number WriteFileAtomically gives its next temporary name in this
// process, or -1 when it could not be seen: one write is watched to read the
// number it used.
inline long long NextTemporaryNumber() {
    TempDir probe;
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    if (::inotify_add_watch(fd, probe.path().c_str(), IN_CREATE) < 0) {
        ::close(fd);
        return -1;
    }
    WriteFileAtomically(probe / "x", "x");
    std::string prefix = "x.tmp." + std::to_string(::getpid()) + ".";
    long long next = -1;
    alignas(inotify_event) char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    for (ssize_t off = 0; off < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + off);
        std::string name = e->len ? e->name : "";
        if (name.rfind(prefix, 0) == 0) next = std::stoll(name.substr(prefix.size())) + 1;
        off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    ::close(fd);
    return next;
}

}  // namespace rl::testing

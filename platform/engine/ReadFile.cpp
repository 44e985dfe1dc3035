#include "platform/engine/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace rl {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string TooLarge(size_t maxBytes) {
    return fmt::format("larger than {} bytes", maxBytes);
}

// Closes the descriptor on every way out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        error = fmt::format("cannot open: {}", std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        error = fmt::format("cannot examine: {}", std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = fmt::format("{}, not a regular file", KindOf(st.st_mode));
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = TooLarge(maxBytes);
        return false;
    }
    // The size is a hint only: the file may grow while it is read, so the
    // cap is checked on what was actually read.
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = fmt::format("cannot read: {}", std::strerror(errno));
            return false;
        }
        if (n == 0) break;
        if (static_cast<size_t>(n) > maxBytes - text.size()) {
            error = TooLarge(maxBytes);
            return false;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    out = std::move(text);
    return true;
}

}  // namespace rl

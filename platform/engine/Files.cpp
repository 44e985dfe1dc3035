#include "platform/engine/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>

namespace rl {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- reading

FileRead Refused(FileRead::Status status, std::string problem) {
    FileRead r;
    r.status = status;
    r.problem = std::move(problem);
    return r;
}

FileRead FromErrno(int error) {
    // A path through a plain file ("data/settings.json" where data is a file)
    // holds nothing, like a missing one.
    bool missing = error == ENOENT || error == ENOTDIR;
    return Refused(missing ? FileRead::Status::Missing : FileRead::Status::Unreadable, std::strerror(error));
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string TooLarge(size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

// Empty when st describes a regular file that fits the cap.
std::string Unfit(const struct stat& st, size_t maxBytes) {
    if (!S_ISREG(st.st_mode)) return std::string("not a regular file (") + KindOf(st.st_mode) + ")";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return TooLarge(maxBytes);
    return {};
}

// ---------------------------------------------------------------- temporary names

const char kTemporaryMark[] = ".tmp.";

std::string TemporaryName(const std::string& path, long pid, unsigned n) {
    return path + kTemporaryMark + std::to_string(pid) + "." + std::to_string(n);
}

// The process id in a name of the form FILE.tmp.PID.N, or -1 when the name
// is not one of FILE's temporary names.
long long TemporaryOwner(const std::string& name, const std::string& file) {
    std::string prefix = file + kTemporaryMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const char* p = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    auto IsDigits = [](const char* b, const char* e) {
        if (b == e) return false;
        for (; b != e; ++b)
            if (*b < '0' || *b > '9') return false;
        return true;
    };
    const char* dot = std::find(p, end, '.');
    if (dot == end || !IsDigits(p, dot) || !IsDigits(dot + 1, end)) return -1;
    long long pid = 0;
    auto [ptr, ec] = std::from_chars(p, dot, pid);
    // Too many digits for any process id: nobody can be writing it.
    if (ec != std::errc() || ptr != dot) return LLONG_MAX;
    return pid;
}

bool ProcessRunning(long long pid) {
    if (pid <= 0 || pid > INT_MAX) return false;  // 0 and below would name process groups
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Bounds the search for a free temporary name, so that a folder filled with
// names fails the write instead of hanging it.
constexpr int kNameAttempts = 1000;

}  // namespace

FileRead ReadRegularFile(const std::string& path, size_t maxBytes) {
    // Looking before opening keeps devices closed: opening some has effects.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
    if (std::string why = Unfit(st, maxBytes); !why.empty()) return Refused(FileRead::Status::Unreadable, why);

    // O_NONBLOCK: if a FIFO took the file's place since the look, opening it
    // must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FromErrno(errno);
    FileRead r;
    if (::fstat(fd, &st) != 0) r = FromErrno(errno);
    else if (std::string why = Unfit(st, maxBytes); !why.empty()) r = Refused(FileRead::Status::Unreadable, why);
    else {
        // The size is a hint (files under /proc say 0); the cap holds even if
        // the file grows while it is read.
        r.status = FileRead::Status::Read;
        r.bytes.resize(std::min(static_cast<size_t>(st.st_size), maxBytes) + 1);
        size_t got = 0;
        for (;;) {
            if (got == r.bytes.size()) {
                if (got > maxBytes) {
                    r = Refused(FileRead::Status::Unreadable, TooLarge(maxBytes));
                    break;
                }
                r.bytes.resize(std::min(got * 2, maxBytes + 1));
            }
            ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r = Refused(FileRead::Status::Unreadable, std::strerror(errno));
                break;
            }
            if (n == 0) {
                r.bytes.resize(got);
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return r;
}

std::string WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode) {
    static std::atomic<unsigned> counter{0};
    fs::path target(path);
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create folder " + dir.string() + ": " + ec.message();

    // A name left by an earlier run whose process id matched this one's is
    // skipped, never reused: O_EXCL refuses it, the next number is tried.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
        tmp = TemporaryName(path, static_cast<long>(::getpid()), counter++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return "cannot create a temporary file beside " + path + ": " + std::strerror(errno);

    auto fail = [&](const char* what) {
        std::string msg = std::string(what) + " " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return msg;
    };
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        off += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of");
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        std::string msg = "cannot close " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return msg;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string msg = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return msg;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

int RemoveStaleTemporaries(const std::string& path) {
    fs::path target(path);
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string file = target.filename().string();
    long long self = ::getpid();
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long long owner = TemporaryOwner(name, file);
        if (owner < 0) continue;
        // Another running process (a second copy of the game) may be between
        // its create and its rename; this process is not, by the contract.
        if (owner != self && ProcessRunning(owner)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace rl

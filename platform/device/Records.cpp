/*
 * Keeps a bounded queue of JSON entries per stream in memory and can mirror each appended entry to
 * a file. The public methods share one process-wide state and take its mutex themselves, while
 * Remember expects the caller to hold it. Append remembers an entry and writes its line under one
 * lock, so memory and file keep the same order.
 */
#include "platform/device/Records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/engine/Log.h"

namespace rl {

namespace {

struct RecordState {
    std::mutex mutex;
    std::string folder;
    std::map<std::string, std::deque<nlohmann::json>> streams;
    std::map<std::string, bool> failedOnce;  // a stream's file error is logged once
};

// A function-local static is built on first use, and that construction is thread-safe.
RecordState& State() {
    static RecordState s;
    return s;
}

void Remember(RecordState& s, const std::string& stream, const nlohmann::json& entry) {
    auto& q = s.streams[stream];
    q.push_back(entry);
    // The oldest entry makes room: the 4097th push drops the first. The stream's file, if it has
    // one, is not trimmed.
    if (q.size() > Records::kMemoryLimit) q.pop_front();
}

// One write() per line so that a crash leaves at most a torn last line,
// never a line mixed with another.
std::string AppendLine(const std::string& folder, const std::string& stream, const std::string& line) {
    std::error_code ec;
    // A folder that already exists is no error, so this can run before each line.
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create folder " + folder + ": " + ec.message();
    std::string path = folder + "/" + stream + ".jsonl";
    // Non-blocking, so a FIFO put in the record's place cannot stall the
    // writer; only a regular file is a record.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is written below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "cannot write " + path + ": not a regular file";
    }
    size_t off = 0;
    // write() may take fewer bytes than asked. The loop goes on from the offset reached, and a
    // call interrupted by a signal is repeated.
    while (off < line.size()) {
        ssize_t n = ::write(fd, line.data() + off, line.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string msg = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return msg;
        }
        off += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return "cannot close " + path + ": " + std::strerror(errno);
    return {};
}

}  // namespace

// Without '/' and '.' in a name, the path built from it stays directly inside the folder.
bool Records::ValidStreamName(const std::string& stream) {
    if (stream.empty() || stream.size() > 64) return false;
    for (char c : stream)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void Records::SetFolder(const std::string& folder) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    // A new folder starts with a clean slate, so a stream that failed in the old one can log its
    // error again.
    s.failedOnce.clear();
}

std::string Records::Folder() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.folder;
}

bool Records::Append(const std::string& stream, const nlohmann::json& entry) {
    if (!ValidStreamName(stream)) {
        Log::Error("Records: refused stream name '{}' (lower-case letters, digits and '_' only)", stream);
        return false;
    }
    // Indent -1 gives one line, with newlines inside strings escaped. The replace handler
    // substitutes invalid UTF-8, where the default handler would throw.
    std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Remember(s, stream, entry);
    if (s.folder.empty()) return true;
    std::string err = AppendLine(s.folder, stream, line);
    if (err.empty()) {
        // A success ends the run of failures, so the next failure is logged again.
        s.failedOnce.erase(stream);
        return true;
    }
    if (!s.failedOnce[stream]) {
        s.failedOnce[stream] = true;
        Log::Error("Records: {} (kept in memory only)", err);
    }
    return false;
}

void Records::Note(const std::string& stream, const nlohmann::json& entry) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Remember(s, stream, entry);
}

std::vector<nlohmann::json> Records::Read(const std::string& stream) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.streams.find(stream);
    if (it == s.streams.end()) return {};
    // The entries are copied while the lock is held, so the caller can walk them as other threads
    // append.
    return {it->second.begin(), it->second.end()};
}

size_t Records::Count(const std::string& stream) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.streams.find(stream);
    return it == s.streams.end() ? 0 : it->second.size();
}

void Records::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.streams.clear();
    s.failedOnce.clear();
}

}  // namespace rl

#pragma once
// The small files a run reads and keeps: stored settings, shared preferences,
// input scripts, screenshots and scene dumps.
//
// Reading takes only a regular file of bounded size, because a path under the
// user's control can name /dev/zero (endless), a FIFO (blocks until someone
// writes) or a folder. Writing goes through a temporary file and a rename, so
// a kill at any moment leaves either the old file or the new one.
#include <cstddef>
#include <string>

namespace rl {

struct FileRead {
    enum class Status {
        Read,        // bytes holds the whole file
        Missing,     // nothing at the path (or a path through a plain file)
        Unreadable,  // something is there that must not or cannot be read
    };
    Status status = Status::Missing;
    std::string bytes;
    // Why the file was not read, for a message: "Permission denied",
    // "not a regular file (a FIFO)", "larger than 1048576 bytes".
    std::string problem;
};

// Reads a whole regular file of at most maxBytes. A symlink is followed; what
// it leads to must be a regular file too. FIFOs, devices, sockets and folders
// are refused without reading from them or waiting on them.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes);

// Writes bytes to a file through a temporary file in the same folder
// (PATH.tmp.PID.N, created exclusively under a fresh name), fsync and rename,
// then fsyncs the folder. Creates missing folders. The file gets the given
// mode. Returns an empty string on success, otherwise what went wrong; the
// text names the step and the system's reason but not the temporary name, so
// the same fault reads the same each time.
std::string WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0600);

// Removes the temporary files that writes of PATH in processes no longer
// running left behind (killed between create and rename). Call it when this
// process is not writing PATH at the moment. Returns how many it removed.
int RemoveStaleTemporaries(const std::string& path);

}  // namespace rl

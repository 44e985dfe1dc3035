#pragma once
// The engine log: information, warning and error lines.
//
//   rl::Log::Info("GameManager: language_ = {}", name);
//
// Sinks: the console (stderr), an optional file, and captures that tests
// install to read what was written.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace rl {

enum class LogLevel { Info, Warning, Error };
const char* ToString(LogLevel l);

class Log {
public:
    static void Write(LogLevel level, std::string_view text);

    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

    // Adds a file sink (appending). False with a message on stderr when the
    // file cannot be opened.
    static bool OpenFile(const std::string& path);
    static void SetConsole(bool on);
    static void SetConsoleLevel(LogLevel min);
    // Drops the console and file sinks (end of a run).
    static void Shutdown();
};

// Collects every line written while it lives (tests).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // The lines so far, leaving the capture empty (none lost in between).
    std::vector<Line> Take();
    // True when some line contains the text (at that level, if given).
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

    void Push(LogLevel level, std::string_view text);

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace rl

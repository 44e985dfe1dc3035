/*
 * Fans each log line out to a console logger, an optional file logger and the registered captures.
 * Everything hangs off one process-wide state, whose mutex Write holds for the whole fan-out.
 * Pushing into a capture then takes that capture's own mutex, so the lock order is state first,
 * capture second; reading a capture needs just its own.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace rl {

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleOn = true;
    LogLevel consoleMin = LogLevel::Info;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState* s = new LogState();  // outlives every static that logs while ending
    return *s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        default: return spdlog::level::err;
    }
}

}  // namespace

const char* ToString(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        default: return "error";
    }
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Relies on LogLevel being declared in rising severity. With consoleMin at Warning an Info
    // line skips the console but still reaches the file and the captures.
    if (s.consoleOn && level >= s.consoleMin) {
        // Built by the first line that passes the filter, so a run with the console off never
        // creates it.
        if (!s.console) {
            s.console = std::make_shared<spdlog::logger>("rosalume", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
            s.console->set_pattern("%^[%l]%$ %v");
        }
        // The text goes in as an argument, not as the format, so braces inside it print literally.
        s.console->log(ToSpd(level), "{}", text);
    }
    if (s.file) {
        s.file->log(ToSpd(level), "{}", text);
        s.file->flush();
    }
    for (auto* c : s.captures) c->Push(level, text);
}

bool Log::OpenFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    try {
        // The assignment happens after the sink has opened; if opening throws, a file opened
        // earlier stays in use.
        s.file = std::make_shared<spdlog::logger>("rosalume-file", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path));
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rosalume: cannot open the log file %s: %s\n", path.c_str(), e.what());
        return false;
    }
}

void Log::SetConsole(bool on) {
    std::lock_guard lock(State().mutex);
    State().consoleOn = on;
}

void Log::SetConsoleLevel(LogLevel min) {
    std::lock_guard lock(State().mutex);
    State().consoleMin = min;
}

void Log::Shutdown() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) s.file->flush();
    s.file.reset();
}

LogCapture::LogCapture() {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& s = State();
    // Waits for a Write in progress, so once the pointer is removed no thread can still be pushing
    // into this capture.
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Push(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<LogCapture::Line> LogCapture::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
}

// Takes no lock here: Count locks mutex_, which is not recursive.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts lines, not occurrences: "a a" searched for "a" adds 1. An empty text matches every line.
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace rl

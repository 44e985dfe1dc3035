#pragma once
// The file behind a key-value store (stored settings, shared preferences):
// one JSON object, read when the store opens, written whole and atomically.
//
// One odd member never costs the others: it is dropped and the log names it.
// Only a file that is not a JSON object at all is moved aside (FILE.corrupt)
// and the store starts empty. A file that cannot be read (permissions, not a
// regular file, too large) is left exactly as it is and never replaced during
// the run, so what it holds is still there once it can be read again.
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace rl {

// The kind of a JSON value for a message: "an array", "a boolean", "null".
const char* KindOf(const nlohmann::json& value);

class StoreFile {
public:
    static constexpr size_t kMaxBytes = 1 << 20;
    // Takes one member into the store; returns why it does not fit, or empty.
    using Accept = std::function<std::string(const std::string& key, const nlohmann::json& value)>;

    // owner names the store in log lines ("Settings").
    explicit StoreFile(std::string owner) : owner_(std::move(owner)) {}

    // Reads the object kept at path and hands each member to accept. Removes
    // the temporary files that saves of earlier runs left. An empty path is a
    // store in memory only.
    void Load(const std::string& path, const Accept& accept);
    // What Load does with the file's bytes: hands each member of the object
    // in text to accept and logs what it drops, naming source. Returns why
    // text is not a JSON object (nothing is handed over then), or empty.
    std::string Read(std::string_view text, const std::string& source, const Accept& accept) const;
    // The text Save writes for the object. Throws nlohmann::json::exception
    // when the object holds what JSON cannot (text that is not UTF-8).
    static std::string Text(const nlohmann::json& object);
    // Writes the object over the file; false when it was not written. Each
    // cause is logged once, until a save succeeds again. subject, when given,
    // names what was being saved in that line.
    bool Save(const nlohmann::json& object, std::string_view subject = {});
    const std::string& path() const { return path_; }

private:
    void MoveAside(const std::string& problem);

    std::string owner_;
    std::string path_;
    std::string keepOff_;             // why the file must not be replaced, if it must not
    std::set<std::string> reported_;  // save failures logged since the last good save
};

}  // namespace rl

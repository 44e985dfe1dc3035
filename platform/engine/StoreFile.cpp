/*
 * Reads a JSON object from a file member by member and writes one back whole. Load sorts a file
 * into three cases: missing, which is a plain empty start; unreadable, which sets keepOff_; or
 * read, and then Read parses it and passes the members to accept, or MoveAside renames it when it
 * is no JSON object. Save obeys keepOff_, so what happened at loading decides whether this run may
 * replace the file. Failures to save become text in cause, and reported_ keeps the same one from
 * being logged at every save.
 */
#include "platform/engine/StoreFile.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace rl {

const char* KindOf(const nlohmann::json& v) {
    if (v.is_object()) return "an object";
    if (v.is_array()) return "an array";
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number()) return "a number";
    if (v.is_null()) return "null";
    return "nothing";
}

namespace {

// Parses the file's text; empty when it is a JSON object, otherwise why not.
// Keys given twice are collected: the later value wins, as for any reader,
// but the earlier one is lost and that is worth a line.
std::string ParseObject(std::string_view text, nlohmann::json& out, std::vector<std::string>& repeated) {
    std::set<std::string> seen;
    nlohmann::json::parser_callback_t cb = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        // Top-level keys come at depth 1; in {"a":1,"b":{"a":2}} the inner a is at depth 2 and is
        // no repeat. A key given three times is pushed twice.
        if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            auto key = parsed.get<std::string>();
            if (!seen.insert(key).second) repeated.push_back(key);
        }
        return true;
    };
    try {
        out = nlohmann::json::parse(text, cb);
    } catch (const nlohmann::json::exception& e) {
        return e.what();
    }
    if (!out.is_object()) return std::string("not a JSON object but ") + KindOf(out);
    return {};
}

}  // namespace

void StoreFile::Load(const std::string& path, const Accept& accept) {
    path_ = path;
    // What barred or failed saves to an earlier path must not hold for this one.
    keepOff_.clear();
    reported_.clear();
    if (path.empty()) return;

    if (int removed = RemoveStaleTemporaries(path); removed > 0)
        Log::Info("{}: removed {} temporary file(s) that interrupted saves left beside {}", owner_, removed, path);

    FileRead read = ReadRegularFile(path, kMaxBytes);
    // keepOff_ stays empty, so a later Save() may create the file.
    if (read.status == FileRead::Status::Missing) return;
    if (read.status == FileRead::Status::Unreadable) {
        keepOff_ = "it could not be read when the run began: " + read.problem;
        Log::Error("{}: {} cannot be read: {}; it is left as it is and this run keeps its values in memory only", owner_,
                   path, read.problem);
        return;
    }

    if (std::string problem = Read(read.bytes, path, accept); !problem.empty()) MoveAside(problem);
}

std::string StoreFile::Read(std::string_view text, const std::string& source, const Accept& accept) const {
    nlohmann::json object;
    std::vector<std::string> repeated;
    // The whole text is parsed before the first accept call, so a file broken halfway hands over
    // nothing.
    if (std::string problem = ParseObject(text, object, repeated); !problem.empty()) return problem;
    for (auto& key : repeated)
        Log::Warning("{}: {}: '{}' is given more than once; the last value is kept", owner_, source, Printable(key));
    for (auto& [key, value] : object.items()) {
        if (std::string why = accept(key, value); !why.empty())
            Log::Warning("{}: {}: '{}' dropped: {}", owner_, source, Printable(key), why);
    }
    return {};
}

std::string StoreFile::Text(const nlohmann::json& object) { return object.dump(2) + "\n"; }

void StoreFile::MoveAside(const std::string& problem) {
    std::string aside = path_ + ".corrupt";
    std::error_code ec;
    // An earlier file of that name is replaced. After a good rename keepOff_ stays empty, and the
    // next save writes a fresh file at path_.
    std::filesystem::rename(path_, aside, ec);
    if (!ec) {
        Log::Error("{}: {} is unusable ({}); kept as {}; starting empty", owner_, path_, problem, aside);
        return;
    }
    // Not moved, so a save would replace it: keep it for a look instead.
    keepOff_ = "it is unusable and could not be moved aside: " + ec.message();
    Log::Error("{}: {} is unusable ({}) and could not be moved aside ({}); it is left as it is and this run starts empty",
               owner_, path_, problem, ec.message());
}

bool StoreFile::Save(const nlohmann::json& object, std::string_view subject) {
    if (path_.empty()) return true;
    std::string cause;
    if (!keepOff_.empty()) {
        cause = path_ + " is not replaced, as " + keepOff_;
    } else {
        std::string text;
        try {
            // Text throws on a string that is not UTF-8. Caught here, that becomes a cause like a
            // failed write, and the file is not touched.
            text = Text(object);
        } catch (const nlohmann::json::exception& e) {
            cause = std::string("the values cannot be written as JSON: ") + e.what();
        }
        if (cause.empty()) cause = WriteFileAtomically(path_, text, 0600);
    }
    if (cause.empty()) {
        if (!reported_.empty()) Log::Info("{}: saved {} again", owner_, path_);
        reported_.clear();
        return true;
    }
    // insert tells whether this cause is new since the last good save: a disk that stays full
    // gives one line, while a different cause gets its own.
    if (reported_.insert(cause).second) {
        if (subject.empty()) Log::Error("{}: not saved: {}", owner_, cause);
        else Log::Error("{}: {} not saved: {}", owner_, subject, cause);
    }
    return false;
}

}  // namespace rl

#include "platform/sdk/Services.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/android/HangWatcher.h"
#include "platform/android/Permissions.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/firebase/Firebase.h"
#include "platform/sdk/gallery/Gallery.h"
#include "platform/sdk/review/Review.h"
#include "platform/sdk/levelplay/LevelPlay.h"

namespace rl {

namespace {

using json = nlohmann::json;

// The stand-ins that have a section; each declares its keys when it is set up.
const char* const kSectionNames[] = {"admob",   "levelplay", "consent",     "firebase",    "gallery",
                                     "review",  "attribution", "permissions", "watchdog"};

// The outermost value has depth 0, so 32 nested levels pass and the start of a 33rd is refused.
constexpr int kMaxDepth = 32;

struct Declared {
    json defaults;
    Services::Apply apply;
};

// The mutex covers the fields below it; Warn expects its caller to hold it already.
struct ServiceState {
    std::mutex mutex;
    std::map<std::string, Declared> declared;
    // Wider than `declared`: "attribution" has a name here but no built-in keys, so a file may
    // hold it without an unknown-section warning.
    std::set<std::string> names;  // sections a file may hold
    json file = json::object();   // the loaded sections, checked
    bool loaded = false;
    std::string origin;
    std::vector<std::string> warnings;
    std::set<std::string> warned;
};

bool IsComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

const char* KindName(const json& v) {
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "true or false";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "null";
}

// The JSON library gives 5 and 5.0 different types, so numbers are matched as a group and a
// default of 5.0 accepts 5. A null given for a number or a text is a mismatch. For lists only the
// type is compared, not the elements.
bool SameKind(const json& def, const json& given) {
    if (def.is_null()) return true;  // any kind
    if (def.is_number()) return given.is_number();
    return def.type() == given.type();
}

// Compares the given keys with the declared ones. Unknown keys are warnings;
// a value of the wrong kind goes to `kindErrors` and is removed from `given`,
// so the default stays. An empty object as default takes any keys.
void CheckKeys(const json& defaults, json& given, const std::string& path, std::vector<std::string>& warnings,
               std::vector<std::string>& kindErrors) {
    if (defaults.empty()) return;
    for (auto it = given.begin(); it != given.end();) {
        const std::string key = it.key();
        std::string where = path + "." + key;
        if (IsComment(key)) {
            ++it;
            continue;
        }
        auto d = defaults.find(key);
        if (d == defaults.end()) {
            warnings.push_back("unknown key '" + where + "'");
            ++it;
            continue;
        }
        if (!SameKind(*d, *it)) {
            kindErrors.push_back("'" + where + "' must be " + KindName(*d) + ", got " + KindName(*it));
            // erase returns the element after the removed one, so the loop goes on without
            // advancing the iterator again.
            it = given.erase(it);
            continue;
        }
        // SameKind has passed, so the given value is an object too and the recursion compares like
        // with like.
        if (d->is_object()) CheckKeys(*d, *it, where, warnings, kindErrors);
        ++it;
    }
}

// Defaults with the given values laid over them; comment keys dropped.
json Merge(const json& defaults, const json& given) {
    json out = defaults.is_object() ? defaults : json::object();
    for (auto& [key, value] : given.items()) {
        if (IsComment(key)) continue;
        auto d = out.find(key);
        // Only an object default that has keys is merged key by key; lists and other values are
        // replaced whole, and unknown keys are kept. Defaults {"a":1,"b":{"c":2,"d":3}} with
        // {"b":{"c":5}} give {"a":1,"b":{"c":5,"d":3}}.
        if (d != out.end() && d->is_object() && !d->empty() && value.is_object()) *d = Merge(*d, value);
        else out[key] = value;
    }
    return out;
}

std::string StripJsonPrefix(std::string what) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
    if (!what.empty() && what[0] == '[') {
        auto end = what.find("] ");
        if (end != std::string::npos) what.erase(0, end + 2);
    }
    return what;
}

// Runs again at each load and Reset, so the permissions are reset first instead of being
// configured on top of the previous section.
void PermissionsApply(const json& section) {
    android::Permissions::Reset();
    android::Permissions::Configure(section);
}

// CheckKeys only compares kinds, so the ranges are checked here. By now the file has been
// accepted, so a value out of range is a warning and the setting in force stays. Starting from
// Current() also keeps the options this section does not name.
void WatchdogApply(const json& section) {
    auto o = android::HangWatcher::Current();
    double threshold = section.value("threshold_seconds", 5.0);
    double stall = section.value("stall_seconds", 0.0);
    if (threshold > 0) o.thresholdSeconds = threshold;
    else Log::Warning("Services: 'watchdog.threshold_seconds' must be above 0, got {}; keeping {}", threshold, o.thresholdSeconds);
    if (stall >= 0) o.stallSeconds = stall;
    else Log::Warning("Services: 'watchdog.stall_seconds' must not be negative, got {}", stall);
    android::HangWatcher::Configure(o);
}

void GalleryApply(const json& section) { sdk::Gallery::Configure(section); }

void FirebaseApply(const json& section) { sdk::firebase::FirebaseStandIn::Configure(section); }

void ConsentApply(const json& section) { sdk::consent::ConsentStandIn::Configure(section); }

void AdmobApply(const json& section) { sdk::admob::AdmobStandIn::Configure(section); }

void ReviewApply(const json& section) { sdk::review::ReviewStandIn::Configure(section); }
void LevelPlayApply(const json& section) { sdk::levelplay::LevelPlayStandIn::Configure(section); }

// Works on the state it is given and must not call State(): it runs inside State's own
// initialiser, and from Reset with the mutex held. For the same reason the Defaults() functions
// called here must not reach back into Services.
void DeclareBuiltIns(ServiceState& s) {
    for (const char* n : kSectionNames) s.names.insert(n);
    s.declared["permissions"] = {{{"denied", json::array()}, {"answer", "grant"}, {"answer_delay_seconds", 0.0}}, PermissionsApply};
    s.declared["watchdog"] = {{{"threshold_seconds", 5.0}, {"stall_seconds", 0.0}}, WatchdogApply};
    s.declared["gallery"] = {sdk::Gallery::Defaults(), GalleryApply};
    s.declared["firebase"] = {sdk::firebase::FirebaseStandIn::Defaults(), FirebaseApply};
    s.declared["consent"] = {sdk::consent::ConsentStandIn::Defaults(), ConsentApply};
    s.declared["admob"] = {sdk::admob::AdmobStandIn::Defaults(), AdmobApply};
    s.declared["review"] = {sdk::review::ReviewStandIn::Defaults(), ReviewApply};
    s.declared["levelplay"] = {sdk::levelplay::LevelPlayStandIn::Defaults(), LevelPlayApply};
}

// The static initialiser runs once even when several threads arrive together. The object is never
// deleted, so it can still be read while the process shuts down.
ServiceState& State() {
    static ServiceState* s = [] {
        auto* st = new ServiceState();
        DeclareBuiltIns(*st);
        return st;
    }();
    return *s;
}

// The same text is kept and logged once until a load or Reset clears `warned`; this matters when a
// section is declared repeatedly.
void Warn(ServiceState& s, const std::string& text) {
    if (!s.warned.insert(text).second) return;
    s.warnings.push_back(text);
    Log::Warning("Services: {}", text);
}

// Parses and checks; nothing in `s` changes unless it succeeds.
bool Parse(std::string_view text, const std::string& origin, json& out, std::string& error) {
    // `keys` and `path` grow and shrink together, one entry per open object: the keys seen in it
    // so far, and the key being read. Lists add no entry.
    std::vector<std::set<std::string>> keys;
    std::vector<std::string> path;
    std::string duplicate;
    bool tooDeep = false;
    json::parser_callback_t cb = [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::array_start:
            case json::parse_event_t::object_start:
                // Copying and comparing values recurses; a file nested past
                // any real use is refused rather than allowed to exhaust the stack.
                if (depth >= kMaxDepth || tooDeep) {
                    // Returning false discards this value but does not stop the parser, so the
                    // flag carries the refusal to the check after the parse.
                    tooDeep = true;
                    return false;
                }
                if (event == json::parse_event_t::object_start) {
                    keys.emplace_back();
                    path.emplace_back();
                }
                break;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                if (!path.empty()) path.pop_back();
                break;
            case json::parse_event_t::key: {
                std::string k = parsed.get<std::string>();
                // The parser itself accepts a repeated key, so repeats are caught here, comment
                // keys included. Only the first one is remembered for the message.
                if (!keys.empty() && !keys.back().insert(k).second && duplicate.empty()) {
                    std::string where;
                    // The last entry of `path` belongs to the object holding the repeat and is
                    // left out. For {"admob":{"x":1,"x":2}} the path is "admob", "x", which gives
                    // "admob." and then "admob.x".
                    for (size_t i = 0; i + 1 < path.size(); ++i)
                        if (!path[i].empty()) where += path[i] + ".";
                    duplicate = where + k;
                }
                if (!path.empty()) path.back() = k;
                break;
            }
            default: break;
        }
        return true;
    };
    try {
        // The last two arguments make bad syntax throw and let C-style comments in the text pass.
        out = json::parse(text.begin(), text.end(), cb, true, true);
    } catch (const json::exception& e) {
        error = "services file " + origin + ": " + StripJsonPrefix(e.what());
        return false;
    }
    if (tooDeep) {
        error = "services file " + origin + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (!duplicate.empty()) {
        error = "services file " + origin + ": key '" + duplicate + "' appears more than once";
        return false;
    }
    if (!out.is_object()) {
        error = "services file " + origin + ": must be a JSON object of sections, got " + KindName(out);
        return false;
    }
    return true;
}

}  // namespace

// A failed read returns before LoadText, so sections from an earlier load stay in force.
bool Services::Load(const std::string& path, std::string& error) {
    FileRead read = ReadRegularFile(path, kMaxFileBytes);
    if (read.status != FileRead::Status::Read) {
        error = "services file " + path + ": cannot be read: " + read.problem;
        return false;
    }
    return LoadText(read.bytes, path, error);
}

// Parsing needs no shared state and is done before the lock is taken. The checks then work on
// local copies, so a refused text leaves the earlier sections, warnings and origin as they were.
bool Services::LoadText(std::string_view text, const std::string& origin, std::string& error) {
    json parsed;
    if (!Parse(text, origin, parsed, error)) return false;

    auto& s = State();
    std::vector<std::pair<Apply, std::string>> applies;
    {
        std::lock_guard lock(s.mutex);
        std::vector<std::string> warnings, kindErrors;
        json sections = json::object();
        for (auto& [name, value] : parsed.items()) {
            if (IsComment(name)) continue;
            if (!value.is_object()) {
                error = "services file " + origin + ": section '" + name + "' must be an object, got " + KindName(value);
                return false;
            }
            json section = value;
            auto d = s.declared.find(name);
            if (d != s.declared.end()) CheckKeys(d->second.defaults, section, name, warnings, kindErrors);
            else if (!s.names.count(name)) {
                std::string known;
                for (auto& n : s.names) known += (known.empty() ? "" : ", ") + n;
                warnings.push_back("unknown section '" + name + "' (known: " + known + ")");
            }
            sections[name] = std::move(section);
        }
        // All sections are checked before this refusal, but only the first wrong kind is named.
        // The warnings gathered on the way are dropped with the text.
        if (!kindErrors.empty()) {
            error = "services file " + origin + ": " + kindErrors.front();
            return false;
        }
        // From here on the load cannot be refused, and the new sections replace the old ones as a
        // whole; nothing is merged with an earlier file.
        s.file = std::move(sections);
        s.loaded = true;
        s.origin = origin;
        // Cleared before the new warnings are added, so a second load of the same text reports
        // them again.
        s.warnings.clear();
        s.warned.clear();
        for (auto& w : warnings) Warn(s, "services file " + origin + ": " + w);
        // Every declared section with an apply function is taken, not only those in the file, so
        // one that the new file leaves out goes back to its defaults.
        for (auto& [name, d] : s.declared)
            if (d.apply) applies.emplace_back(d.apply, name);
    }
    for (auto& [apply, name] : applies) apply(Section(name));
    return true;
}

void Services::Declare(const std::string& name, nlohmann::json defaults, Apply apply) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // An empty object as defaults switches the key check off, so such a section takes any
        // keys.
        if (!defaults.is_object()) {
            Log::Error("Services: the defaults of section '{}' must be an object; declared without keys", name);
            defaults = json::object();
        }
        s.names.insert(name);
        auto section = s.file.find(name);
        if (s.loaded && section != s.file.end()) {
            std::vector<std::string> warnings, kindErrors;
            // This edits the stored file section itself: values of the wrong kind are erased from
            // it, and Section then finds only the default. Has still reports the section as given.
            CheckKeys(defaults, *section, name, warnings, kindErrors);
            for (auto& w : warnings) Warn(s, "services file " + s.origin + ": " + w);
            for (auto& k : kindErrors) Warn(s, "services file " + s.origin + ": " + k + "; the default is used");
        }
        // Declaring a name again replaces its earlier defaults and apply function.
        s.declared[name] = {std::move(defaults), apply};
    }
    if (apply) apply(Section(name));
}

// Returns a fresh copy, so the caller can use it without the lock. A section in the file that
// nobody declared comes back with just the file's values, and a name known to neither gives an
// empty object.
nlohmann::json Services::Section(const std::string& name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto d = s.declared.find(name);
    auto f = s.file.find(name);
    json defaults = d == s.declared.end() ? json::object() : d->second.defaults;
    return f == s.file.end() ? Merge(defaults, json::object()) : Merge(defaults, *f);
}

// True for an empty section and for an unknown one too, since both are stored at load.
bool Services::Has(const std::string& name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.file.contains(name);
}

bool Services::Loaded() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.loaded;
}

std::vector<std::string> Services::Warnings() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.warnings;
}

// Other declarations are cleared before the apply functions are collected, so only the built-in
// ones run, and with no file left they receive plain defaults.
void Services::Reset() {
    auto& s = State();
    std::vector<std::pair<Apply, std::string>> applies;
    {
        std::lock_guard lock(s.mutex);
        s.declared.clear();
        s.names.clear();
        s.file = json::object();
        s.loaded = false;
        s.origin.clear();
        s.warnings.clear();
        s.warned.clear();
        DeclareBuiltIns(s);
        for (auto& [name, d] : s.declared)
            if (d.apply) applies.emplace_back(d.apply, name);
    }
    for (auto& [apply, name] : applies) apply(Section(name));
}

}  // namespace rl

// Reading the remote ad settings ("AdSettings"): one JSON object whose keys
// name the fields of the record.
//
// How tolerant it is, since the text comes from a remote console that
// people type into:
// - A key sets the field of exactly its name. A key that matches a field
//   only when case is ignored ("timenoads") sets it too, unless the exact
//   name is also present; any other key is ignored.
// - A number may be given as a JSON number or as a text holding only a
//   number ("120"). An integer field takes whole values only (120 or 120.0)
//   within its range; the float field takes any finite number.
// - A value of the wrong kind (true, null, a list, an object, "soon", 99.5
//   for an integer) leaves that field at its default, with a note; the
//   other keys still count.
// - Text that is empty, not JSON (a NUL byte included), nested past reason,
//   larger than 64 KiB or not an object yields no record: the caller keeps
//   the record it had.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"

namespace Vesperlin {

namespace {

using json = nlohmann::json;
using Record = AdsManager::RemoteConfigStructure;

constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr int kMaxDepth = 8;

struct Field {
    const char* name;
    int Record::*integer;
    float Record::*real;
};

constexpr Field kFields[] = {
    {"TimeNoAds", &Record::TimeNoAds, nullptr},
    {"TimeHighCPM", &Record::TimeHighCPM, nullptr},
    {"TimeMediumCPM", &Record::TimeMediumCPM, nullptr},
    {"RAM_Limit_GB", &Record::RAM_Limit_GB, nullptr},
    {"LowEndTimeNoAds", &Record::LowEndTimeNoAds, nullptr},
    {"LowEndTimeHighCPM", &Record::LowEndTimeHighCPM, nullptr},
    {"LowEndTimeMediumCPM", &Record::LowEndTimeMediumCPM, nullptr},
    {"TimeBetweenFullScreenAds", nullptr, &Record::TimeBetweenFullScreenAds},
    {"ActionWithANR", &Record::ActionWithANR, nullptr},
    {"NativeAdOrder", &Record::NativeAdOrder, nullptr},
};

bool SameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// The value as a finite number, from a JSON number or a text of one.
std::optional<double> NumberOf(const json& v) {
    if (v.is_number()) {
        double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    if (b == e) return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data() + b, s.data() + e, d);
    if (ec != std::errc() || end != s.data() + e || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The key that sets `field`: its exact name, else one equal to it ignoring case.
const json* ValueFor(const json& object, const Field& field) {
    if (auto it = object.find(field.name); it != object.end()) return &*it;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameIgnoringCase(it.key(), field.name)) return &*it;
    return nullptr;
}

// A value as a note shows it: its JSON text, cut short.
std::string Shown(const json& v) {
    std::string s = v.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

}  // namespace

bool AdsManager::RemoteConfigStructure::Read(std::string_view text, RemoteConfigStructure& out, std::string& problem) {
    problem.clear();
    if (text.empty()) {
        problem = "the text is empty";
        return false;
    }
    if (text.size() > kMaxTextBytes) {
        problem = "the text is larger than " + std::to_string(kMaxTextBytes) + " bytes";
        return false;
    }
    // The JSON reader takes a NUL byte for the end of the text, which would
    // accept whatever came before it.
    if (text.find('\0') != std::string_view::npos) {
        problem = "the text holds a NUL byte";
        return false;
    }
    bool tooDeep = false;
    json::parser_callback_t limitDepth = [&](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            (depth >= kMaxDepth || tooDeep)) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    json parsed = json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/false);
    if (tooDeep) {
        problem = "the text is nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (parsed.is_discarded()) {
        problem = "the text is not JSON";
        return false;
    }
    if (!parsed.is_object()) {
        problem = "the text is not a JSON object";
        return false;
    }

    RemoteConfigStructure record;  // every field at its default
    std::vector<std::string> notes;
    for (const Field& f : kFields) {
        const json* v = ValueFor(parsed, f);
        if (!v) continue;
        std::optional<double> n = NumberOf(*v);
        if (f.real) {
            if (n && std::fabs(*n) <= std::numeric_limits<float>::max()) record.*f.real = static_cast<float>(*n);
            else notes.push_back(std::string(f.name) + " is not a number (" + Shown(*v) + ")");
            continue;
        }
        if (n && *n == std::trunc(*n) && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
            record.*f.integer = static_cast<int>(*n);
        else notes.push_back(std::string(f.name) + " is not a whole number (" + Shown(*v) + ")");
    }
    for (auto& n : notes) problem += (problem.empty() ? "" : "; ") + n;
    out = record;
    return true;
}

}  // namespace Vesperlin

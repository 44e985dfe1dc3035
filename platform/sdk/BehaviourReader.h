#pragma once
// Reads a stand-in's services section into its behaviour, key by key: each
// reader leaves its value alone unless the key holds a good one, and a bad
// value is a warning in the log naming the key, after which the default
// stays.
//
//   BehaviourReader read(section, "AdMob", "admob");
//   read.Number("fill_rate", 0, 1, true, "a number from 0 to 1", b.fillRate);
//   // AdMob: 'admob.fill_rate' must be a number from 0 to 1, got 2; the default is kept
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace rl::sdk {

class BehaviourReader {
public:
    // `who` begins the warnings ("AdMob"); `name` is the section's ("admob").
    BehaviourReader(const nlohmann::json& section, std::string who, std::string name);

    // A finite number from `low` (included or not) to `high`.
    void Number(const char* key, double low, double high, bool lowIncluded, const char* must, double& out) const;
    // A whole number from `low` up to what Int holds. JSON keeps numbers
    // that are not negative as unsigned, the others as signed.
    template <class Int>
    void Whole(const char* key, Int low, const char* must, Int& out) const {
        const nlohmann::json* v = Find(key);
        if (!v) return;
        constexpr uint64_t high = static_cast<uint64_t>(std::numeric_limits<Int>::max());
        bool good = false;
        if (v->is_number_unsigned()) {
            uint64_t n = v->get<uint64_t>();
            good = n <= high && (low <= 0 || n >= static_cast<uint64_t>(low));
        } else if (v->is_number_integer()) {
            int64_t n = v->get<int64_t>();
            good = n >= static_cast<int64_t>(low) && (n < 0 || static_cast<uint64_t>(n) <= high);
        }
        if (!good) return Warn(key, must, *v);
        out = v->get<Int>();
    }
    // A text that `good` accepts (any text when null).
    void Text(const char* key, bool (*good)(const std::string&), const char* must, std::string& out) const;
    void Flag(const char* key, bool& out) const;

    static bool SomeText(const std::string& s) { return !s.empty(); }

private:
    const nlohmann::json* Find(const char* key) const;
    void Warn(const char* key, const char* must, const nlohmann::json& got) const;

    const nlohmann::json& section_;
    std::string who_, name_;
};

}  // namespace rl::sdk

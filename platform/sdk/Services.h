#pragma once
// The services file (--services FILE): how the stand-in services behave in
// this run. One JSON object, one section per stand-in:
//
//   {
//     "_comment": "keys starting with _ are ignored anywhere",
//     "permissions": { "denied": ["android.permission.WRITE_EXTERNAL_STORAGE"] },
//     "admob": { ... }
//   }
//
// Each stand-in declares its section with the defaults of its keys (the
// defaults are the list of known keys); Section() gives those defaults with
// the file's values laid over them, so a run without a file, or a file
// without the section, behaves as a friendly desktop run.
//
// Load reads the file once. A file that cannot be read, is not JSON, is not
// an object, repeats a key, holds a section that is not an object, or gives
// a known key a value of the wrong kind is refused with a message naming the
// problem (the host exits with status 2). Unknown sections and keys are
// warnings. A section declared after the load is checked when it is
// declared; a wrong kind found then is a warning and the default stays.
// Any thread may read sections.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

class Services {
public:
    using Apply = std::function<void(const nlohmann::json& section)>;

    static bool Load(const std::string& path, std::string& error);
    // The same from text; `origin` names it in messages.
    static bool LoadText(std::string_view text, const std::string& origin, std::string& error);

    // Declares a section and its keys. `apply`, when given, receives the
    // section at once and again after each load.
    static void Declare(const std::string& name, nlohmann::json defaults, Apply apply = {});

    static nlohmann::json Section(const std::string& name);
    static bool Has(const std::string& name);  // the file gave this section
    static bool Loaded();
    // The warnings of the last load and of later declarations.
    static std::vector<std::string> Warnings();

    // Forgets the file and every declaration but the built-in ones (tests).
    static void Reset();

    static constexpr size_t kMaxFileBytes = 1 << 20;
};

}  // namespace rl

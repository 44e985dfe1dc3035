#pragma once
// Records of what the game asked of the stand-in services (addresses opened,
// analytics events, revenue records, ...), one JSON object per entry.
//
//   rl::Records::Append("opened_urls", {{"url", url}});
//
// Append keeps the entry in memory and adds it as one line to
// <data folder>/<stream>.jsonl; Note keeps it in memory only, for records
// that the run must not leave on disk. Any thread may call them.
// Stream names are lower-case letters, digits and '_' (they name files).
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

class Records {
public:
    // Where the files go; empty keeps every stream in memory only.
    static void SetFolder(const std::string& folder);
    static std::string Folder();

    // False (and one error in the log) when the entry could not be written
    // to its file; it is kept in memory either way.
    static bool Append(const std::string& stream, const nlohmann::json& entry);
    static void Note(const std::string& stream, const nlohmann::json& entry);

    // What this run recorded in a stream, oldest first. Memory keeps the most
    // recent kMemoryLimit entries of each stream.
    static std::vector<nlohmann::json> Read(const std::string& stream);
    static size_t Count(const std::string& stream);
    // Forgets what memory holds (tests); files are left alone.
    static void Clear();

    static constexpr size_t kMemoryLimit = 4096;

    static bool ValidStreamName(const std::string& stream);
};

}  // namespace rl

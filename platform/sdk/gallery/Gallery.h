#pragma once
// The photo gallery as the game's gallery plugin offers it: a write
// permission of its own (separate from Android's storage permission, as on
// the phone) and saving a picture into a named album.
//
// On the desktop the gallery is a folder (--gallery) holding one folder per
// album; a picture lands there as GALLERY/ALBUM/NAME.png, written through a
// temporary file and a rename. The services file sets the behaviour:
//   "gallery": {
//     "permission": "granted",      // or "denied": the state at start
//     "request_answer": "grant",    // or "deny": what a request answers
//     "answer_delay_seconds": 0.5,  // how long the user takes (unscaled time)
//     "save_fails": false,          // every save fails with save_error
//     "save_error": "the gallery is full"
//   }
//
// Album and file names come from the game and are refused (an error in the
// log naming them, nothing written) when they could leave their folder or
// are not a plain name: empty, "." or "..", holding "/", "\\", NUL or other
// control characters, not UTF-8, or longer than the bounds below. A picture
// whose name is taken gets " (2)", " (3)", ... rather than replacing the
// older one, since a child's photo lost is not coming back.
//
// SaveImage reads the pixels on the main thread, then encodes and writes on
// the gallery's own worker thread, one picture after another. The game gets
// no answer; every check, request and save is recorded in the "gallery"
// stream (see Records.h).
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Operation.h"
#include "platform/render/Texture.h"

namespace rl::sdk {

class Gallery {
public:
    // The folder that stands for the gallery; empty refuses every save.
    static void Start(const std::string& folder);
    // Finishes the pictures still being written, then stops the worker.
    static void Stop();

    // ---- the plugin's API (main thread) ----
    static bool CheckWritePermission();
    // Answers in a later frame, after the configured delay: true when the
    // permission is granted by then.
    static Operation<bool> RequestWritePermission();
    // Saves the picture as ALBUM/FILENAME.png. No answer; see the record.
    static void SaveImage(const Texture& texture, const std::string& album, const std::string& fileName);

    // Applies the services file's "gallery" section (already checked for
    // its keys and kinds); a bad value is a warning and keeps the default.
    static void Configure(const nlohmann::json& section);
    static nlohmann::json Defaults();

    // Why a name cannot be an album or a file name; empty when it can.
    static std::string NameProblem(const std::string& name, size_t maxBytes);

    // Blocks until every save handed over so far is written or has failed
    // (tests, Stop).
    static void WaitForSaves();
    // Default behaviour, no folder, answers on their way dropped (tests).
    static void Reset();

    static constexpr size_t kMaxAlbumBytes = 255;
    // A file name leaves room, within the file system's 255 bytes, for
    // ".png", a " (NN)" to keep it apart from an older picture and the
    // ".tmp.PID.N" of the temporary file it is written through.
    static constexpr size_t kMaxFileNameBytes = 200;
};

}  // namespace rl::sdk

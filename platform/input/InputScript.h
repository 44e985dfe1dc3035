#pragma once
// Input scripts: how headless runs play the game.
//
// One command per line, `at SECONDS VERB ARGS`, `#` starts a comment:
//   tap X Y            down X Y         move X Y          up X Y
//   drag X1 Y1 X2 Y2 SECONDS            tap-object PATH
//   key back           focus lost|gained                  pause   resume
//   low-memory         screenshot FILE.png                dump FILE.json
//   quit
// Times are game seconds; X, Y image pixels of the game view (origin top
// left, y down). PATH is object names joined by '/' from the scene root; a
// segment `Name[i]` picks the i-th (from 0) of several siblings so named.
// FILE and PATH take the rest of the line, spaces included.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace rl {

class Engine;
class GameObject;

struct ScriptCommand {
    enum class Verb {
        Tap, Down, Move, Up, Drag, TapObject, KeyBack, FocusLost, FocusGained,
        Pause, Resume, LowMemory, Screenshot, Dump, Quit,
    };
    double at = 0;
    Verb verb = Verb::Tap;
    Vec2 from{}, to{};     // image pixels (Drag: start and end; others: from)
    double seconds = 0;    // Drag
    std::string argument;  // TapObject: path; Screenshot and Dump: file
    int line = 0;
};
const char* ToString(ScriptCommand::Verb verb);

struct InputScript {
    std::string file;
    std::vector<ScriptCommand> commands;  // by time, then by line

    // Reads and checks a script. On failure: nullopt, and `error` names the
    // file, the line and what is wrong ("play.txt:3: ...").
    static std::optional<InputScript> Parse(const std::string& file, std::string& error);
    static std::optional<InputScript> ParseText(const std::string& file, std::string_view text, std::string& error);

    // Game time at which the last command (the end of a drag included) is due.
    double EndTime() const;
};

// What the player needs from the host.
struct ScriptHost {
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    virtual void Quit() = 0;
    virtual void LowMemory() = 0;
    // The run cannot go on as scripted (an unknown object, a file that could
    // not be written); the player stops after calling it.
    virtual void Fail(const std::string& message) = 0;
    virtual ~ScriptHost() = default;
};

// Finds an object by path in the loaded scenes: the first match that is
// active in hierarchy, else the first match at all (null when none).
GameObject* FindObjectByPath(std::string_view path);

// Plays a script into Input at the commands' game times. Pointer, key,
// focus and pause commands are fed in the input stage of the first frame
// whose time has reached them; screenshots, dumps and quit run at the end of
// that frame, after it was drawn.
class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Starts playing on this engine (Input must be installed too).
    void Install(Engine& engine, ScriptHost& host);
    void Uninstall();

    // Every command has run (or the player stopped after a failure).
    bool finished() const;
    bool failed() const { return failed_; }
    const InputScript& script() const { return script_; }

private:
    struct ActiveDrag {
        const ScriptCommand* command;
    };
    void FeedDue();
    void RunEndOfFrame();
    void FeedPointer(int kind, Vec2 screen);
    void Fail(const ScriptCommand& c, const std::string& what);
    Vec2 ToScreen(Vec2 image) const;

    InputScript script_;
    Engine* engine_ = nullptr;
    ScriptHost* host_ = nullptr;
    size_t next_ = 0;
    std::vector<ActiveDrag> drags_;
    std::vector<const ScriptCommand*> endOfFrame_;
    int source_ = 0, hook_ = 0;
    std::weak_ptr<int> hookAlive_;  // expires with the hook, that is with its engine
    bool failed_ = false;
};

}  // namespace rl

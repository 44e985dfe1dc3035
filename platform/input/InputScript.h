#pragma once
// Input scripts: how headless runs play the game.
//
// One command per line, `at SECONDS VERB ARGS`, `#` starts a comment:
//   tap X Y            down X Y         move X Y          up X Y
//   drag X1 Y1 X2 Y2 SECONDS            tap-object PATH   scroll X Y STEPS
//   key back           focus lost|gained                  pause   resume
//   low-memory         screenshot FILE.png                dump FILE.json
//   quit
// Times are seconds of the script's own clock (see ScriptPlayer), at most a
// day; X, Y image pixels of the game view (origin top left, y down). STEPS
// are mouse-wheel steps, positive away from the user (what lies above comes
// into view). PATH is object names joined by '/' from the scene root; a
// segment `Name[i]` picks the i-th (from 0) of several siblings so named.
// FILE and PATH take the rest of the line, spaces included.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace rl {

class Engine;
class GameObject;

// No script runs past a day: a time beyond it is a typo, and a headless run
// waiting for it would never end.
inline constexpr double kMaxScriptSeconds = 24 * 60 * 60;
// Scripts are short texts; anything larger is not one.
inline constexpr size_t kMaxScriptBytes = 1 << 20;

// The whole of `text` as a finite decimal number ("1.5", "2e3"); nullopt
// for anything else, "nan", "inf" and numbers past a double included.
std::optional<double> ParseFiniteNumber(std::string_view text);

struct ScriptCommand {
    enum class Verb {
        Tap, Down, Move, Up, Drag, TapObject, Scroll, KeyBack, FocusLost, FocusGained,
        Pause, Resume, LowMemory, Screenshot, Dump, Quit,
    };
    double at = 0;
    Verb verb = Verb::Tap;
    Vec2 from{}, to{};     // image pixels (Drag: start and end; others: from)
    double seconds = 0;    // Drag
    float wheelSteps = 0;  // Scroll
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

    // Script time at which the last command (the end of a drag included) is due.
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

// The script's own clock. While the game runs it moves with the engine's
// unscaled steps, so a slowed or stopped time scale does not hold a script
// back and a drag moves with the frames. While the application is paused
// unscaled time stands still (no game time passes), and real time carries
// the script on, so the `resume` after a `pause` still comes. It starts at
// the unscaled time it is started at: a script played from the first frame
// counts from the start of the run.
class ScriptClock {
public:
    void Start(double unscaledTime, double realtime);
    // Reads the engine's clocks once per frame; returns the script time.
    double Advance(double unscaledTime, double realtime);
    double now() const { return now_; }

private:
    double now_ = 0, unscaled_ = 0, real_ = 0;
};

// Plays a script into Input at the commands' times on its own clock. Pointer,
// wheel, key, focus and pause commands are fed in the input stage of the
// first frame whose script time has reached them; screenshots, dumps and quit
// run at the end of that frame, after it was drawn.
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
    // Script time as of this frame's input stage.
    double now() const { return clock_.now(); }

private:
    struct ActiveDrag {
        const ScriptCommand* command;
    };
    void FeedDue();
    void RunEndOfFrame();
    void FeedPointer(int kind, Vec2 screen, float wheelSteps = 0);
    void Fail(const ScriptCommand& c, const std::string& what);
    Vec2 ToScreen(Vec2 image) const;

    InputScript script_;
    Engine* engine_ = nullptr;
    ScriptHost* host_ = nullptr;
    ScriptClock clock_;
    size_t next_ = 0;
    std::vector<ActiveDrag> drags_;
    std::vector<const ScriptCommand*> endOfFrame_;
    int source_ = 0, hook_ = 0;
    std::weak_ptr<int> hookAlive_;  // expires with the hook, that is with its engine
    bool failed_ = false;
};

}  // namespace rl

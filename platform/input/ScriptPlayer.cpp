/*
 * Plays a parsed script into Input. In each input stage FeedDue advances the script clock, moves
 * the drags under way and then starts the commands that have come due; screenshots, dumps and quit
 * wait in endOfFrame_ until RunEndOfFrame handles them in the same frame's last stage. Drags and
 * waiting commands are pointers into script_.commands, so that list must not change while the
 * player lives. The first failure stops everything: Fail drops the work in hand, and both stage
 * functions return at once from then on.
 */
#include <charconv>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/SceneDump.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

namespace rl {
namespace {

using Verb = ScriptCommand::Verb;

// A command is due once the script's time has reached it; the slack absorbs
// the rounding of a fixed step added up frame after frame.
constexpr double kSlack = 1e-4;

// "Item[2]": the name and the position among siblings of that name.
std::pair<std::string_view, int> SplitIndex(std::string_view segment) {
    // The shortest indexed form is four characters, as in "A[0]". An index of -1 means the segment
    // has none and is to be taken as a plain name.
    if (segment.size() < 4 || segment.back() != ']') return {segment, -1};
    size_t open = segment.rfind('[');
    if (open == std::string_view::npos || open == 0) return {segment, -1};
    int index = -1;
    // In "Item[2]" the bracket is at 4 and the size is 7, so one character is taken from position
    // 5. Empty brackets, a negative number or other text inside them leave the segment whole.
    auto digits = segment.substr(open + 1, segment.size() - open - 2);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || index < 0) return {segment, -1};
    return {segment.substr(0, open), index};
}

// Empty segments are kept: "A/" gives "A" and "", which then has to match an object with an empty
// name. The views point into `path`.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

// Every object matching the segments from `depth` on, in hierarchy order.
void Match(const std::vector<std::unique_ptr<GameObject>>& level, const std::vector<std::string_view>& segs,
           size_t depth, std::vector<GameObject*>& out) {
    std::string_view seg = segs[depth];
    auto visit = [&](GameObject& g) {
        if (depth + 1 == segs.size()) out.push_back(&g);
        else Match(g.children(), segs, depth + 1, out);
    };
    // The literal name goes first, so an object really called "Item[2]" is found under that name,
    // and the index reading is tried only when no sibling has it. All siblings of the same name
    // are followed, since the rest of the path may exist under just one of them.
    bool exact = false;
    for (auto& g : level)
        if (g->name() == seg) {
            exact = true;
            visit(*g);
        }
    if (exact) return;
    auto [name, index] = SplitIndex(seg);
    if (index < 0) return;
    int seen = 0;
    // `seen` grows only for siblings whose name matches, because && stops before it otherwise. For
    // "Item[1]" among Item, Box, Item the third object is visited. Inactive siblings count too.
    for (auto& g : level)
        if (g->name() == name && seen++ == index) visit(*g);
}

}  // namespace

GameObject* FindObjectByPath(std::string_view path) {
    if (path.empty()) return nullptr;
    auto segs = Segments(path);
    std::vector<GameObject*> matches;
    for (Scene* scene : Engine::Current().LoadedScenes()) Match(scene->roots(), segs, 0, matches);
    // Matches from all loaded scenes are gathered before choosing, so an active object in a later
    // scene wins over an inactive one in an earlier scene.
    for (GameObject* g : matches)
        if (g->activeInHierarchy()) return g;
    return matches.empty() ? nullptr : matches.front();
}

void ScriptClock::Start(double unscaledTime, double realtime) {
    now_ = unscaled_ = unscaledTime;
    real_ = realtime;
}

// Both readings are stored each time, whichever step is used, so that real time spent while
// unscaled time ran is not added later. With unscaled time still at 2.0 and real time going from
// 5.0 to 5.5, the script moves on by 0.5. Time never runs backwards.
double ScriptClock::Advance(double unscaledTime, double realtime) {
    const double unscaledStep = unscaledTime - unscaled_;
    const double realStep = realtime - real_;
    unscaled_ = unscaledTime;
    real_ = realtime;
    if (unscaledStep > 0) now_ += unscaledStep;
    else if (realStep > 0) now_ += realStep;
    return now_;
}

ScriptPlayer::ScriptPlayer(InputScript script) : script_(std::move(script)) {}

ScriptPlayer::~ScriptPlayer() { Uninstall(); }

void ScriptPlayer::Install(Engine& engine, ScriptHost& host) {
    Uninstall();
    engine_ = &engine;
    host_ = &host;
    clock_.Start(engine.unscaledTime(), engine.realtime());
    source_ = Input::AddSource([this] { FeedDue(); });
    // The hook's copy of the token is the one that stays after this method returns; hookAlive_
    // only watches it. When the engine goes and takes its hooks along, the token dies and
    // Uninstall can tell.
    auto token = std::make_shared<int>(0);
    hookAlive_ = token;
    hook_ = engine.AddStageHook(Stage::EndOfFrame, [this, token] {
        (void)token;
        RunEndOfFrame();
    });
}

void ScriptPlayer::Uninstall() {
    // An id of 0 stands for nothing registered, which makes a second call harmless, such as the
    // destructor's after an explicit one.
    if (source_) Input::RemoveSource(source_);
    // The engine may be gone already (and another one live at its address).
    if (hook_ && engine_ && !hookAlive_.expired()) engine_->RemoveStageHook(hook_);
    source_ = hook_ = 0;
    engine_ = nullptr;
    host_ = nullptr;
}

bool ScriptPlayer::finished() const {
    // next_ passes a command when it is started, not when it is done, so drags still moving and
    // commands waiting for the end of the frame are asked about as well.
    return failed_ || (next_ >= script_.commands.size() && drags_.empty() && endOfFrame_.empty());
}

// Turns top-left image pixels into bottom-left screen pixels: y 100 in a view 720 high becomes
// 620.
Vec2 ScriptPlayer::ToScreen(Vec2 image) const {
    Vec2 view = Renderer::ViewSize();
    return {image.x, view.y - image.y};
}

// `kind` is a DisplayEvent::Kind passed as an int, since InputScript.h, which declares this
// method, does not include Display.h.
void ScriptPlayer::FeedPointer(int kind, Vec2 screen, float wheelSteps) {
    DisplayEvent e{static_cast<DisplayEvent::Kind>(kind)};
    e.x = screen.x;
    e.y = screen.y;
    e.wheelY = wheelSteps;
    Input::Feed(e);
}

void ScriptPlayer::Fail(const ScriptCommand& c, const std::string& what) {
    // Set before the host is told, so finished() and failed() are already true inside its Fail.
    failed_ = true;
    drags_.clear();
    endOfFrame_.clear();
    std::string message = fmt::format("{}:{}: {}", script_.file, c.line, what);
    Log::Error("Input script: {}", message);
    if (host_) host_->Fail(message);
}

void ScriptPlayer::FeedDue() {
    if (!engine_ || failed_) return;
    // The clock moves here and nowhere else, so now() keeps this value for the rest of the frame.
    const double now = clock_.Advance(engine_->unscaledTime(), engine_->realtime());
    constexpr int kDown = static_cast<int>(DisplayEvent::Kind::PointerDown);
    constexpr int kUp = static_cast<int>(DisplayEvent::Kind::PointerUp);
    constexpr int kMove = static_cast<int>(DisplayEvent::Kind::PointerMove);
    constexpr int kScroll = static_cast<int>(DisplayEvent::Kind::Scroll);

    // Drags under way move on (or end) before new commands start.
    for (size_t i = 0; i < drags_.size();) {
        const ScriptCommand& c = *drags_[i].command;
        // The share of the drag that is done: one at 1 lasting 2 seconds stands at 0.25 when the
        // time is 1.5, so x from 100 to 300 gives 150. A duration of 0 counts as done and avoids
        // the division.
        double t = c.seconds > 0 ? (now - c.at) / c.seconds : 1;
        if (t + kSlack >= 1) {
            // The end is fed exactly as written, not interpolated, so the lift happens there even
            // when the last frame overshoots. Its lift is queued ahead of any press that starts in
            // this frame.
            FeedPointer(kMove, ToScreen(c.to));
            FeedPointer(kUp, ToScreen(c.to));
            drags_.erase(drags_.begin() + static_cast<long>(i));
            continue;
        }
        Vec2 p{Lerp(c.from.x, c.to.x, static_cast<float>(t)), Lerp(c.from.y, c.to.y, static_cast<float>(t))};
        FeedPointer(kMove, ToScreen(p));
        ++i;
    }

    // Takes all commands that came due since the last frame, in order. With the slack, a command
    // at 0.5 starts when the summed time is 0.49995.
    while (next_ < script_.commands.size() && script_.commands[next_].at <= now + kSlack) {
        const ScriptCommand& c = script_.commands[next_++];
        switch (c.verb) {
            case Verb::Tap:
                // Move, press and lift are queued together; Input spreads the press and the lift
                // over two frames.
                FeedPointer(kMove, ToScreen(c.from));
                FeedPointer(kDown, ToScreen(c.from));
                FeedPointer(kUp, ToScreen(c.from));
                break;
            case Verb::Down: FeedPointer(kDown, ToScreen(c.from)); break;
            case Verb::Move: FeedPointer(kMove, ToScreen(c.from)); break;
            case Verb::Up: FeedPointer(kUp, ToScreen(c.from)); break;
            case Verb::Drag:
                FeedPointer(kMove, ToScreen(c.from));
                FeedPointer(kDown, ToScreen(c.from));
                // The drag's first step comes in the next input stage, because the drag loop has
                // already run in this one. Even a drag of 0 seconds is therefore pressed in one
                // stage and lifted in a later one.
                drags_.push_back({&c});
                break;
            case Verb::Scroll: FeedPointer(kScroll, ToScreen(c.from), c.wheelSteps); break;
            case Verb::TapObject: {
                // Looked up when the command is due, not when the script is loaded, so the path
                // may name an object created during play. A missing, inactive or rectangle-less
                // object ends the run.
                GameObject* g = FindObjectByPath(c.argument);
                if (!g) return Fail(c, fmt::format("tap-object: no object at path '{}'", c.argument));
                if (!g->activeInHierarchy())
                    return Fail(c, fmt::format("tap-object: the object at '{}' is not active", c.argument));
                // Brings the canvases up to date before the rectangle is read, as DumpScene does.
                Canvas::UpdateAll();
                auto rect = ScreenRectOf(*g);
                if (!rect)
                    return Fail(c, fmt::format("tap-object: the object at '{}' has no rectangle on the screen",
                                               c.argument));
                // Already in screen pixels with the origin at the bottom left, so it must not go
                // through ToScreen.
                Vec2 centre = rect->Center();
                FeedPointer(kMove, centre);
                FeedPointer(kDown, centre);
                FeedPointer(kUp, centre);
                break;
            }
            case Verb::KeyBack: Input::Feed(DisplayEvent{DisplayEvent::Kind::Back}); break;
            case Verb::FocusLost: Input::Feed(DisplayEvent{DisplayEvent::Kind::FocusLost}); break;
            case Verb::FocusGained: Input::Feed(DisplayEvent{DisplayEvent::Kind::FocusGained}); break;
            case Verb::Pause: Input::Feed(DisplayEvent{DisplayEvent::Kind::Pause}); break;
            case Verb::Resume: Input::Feed(DisplayEvent{DisplayEvent::Kind::Resume}); break;
            case Verb::LowMemory:
                if (host_) host_->LowMemory();
                break;
            case Verb::Screenshot:
            case Verb::Dump:
            case Verb::Quit: endOfFrame_.push_back(&c); break;
        }
        if (failed_) return;
    }
}

void ScriptPlayer::RunEndOfFrame() {
    if (failed_ || endOfFrame_.empty()) return;
    // Working on a local list lets Fail clear the member without disturbing this loop. The clear
    // that follows is needed because a moved-from vector has no guaranteed content.
    auto due = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (const ScriptCommand* c : due) {
        std::string error;
        switch (c->verb) {
            case Verb::Screenshot:
                if (!host_ || !host_->Screenshot(c->argument, error))
                    return Fail(*c, fmt::format("screenshot {} not written: {}", c->argument, error));
                Log::Info("Input script: screenshot {}", c->argument);
                break;
            case Verb::Dump:
                if (!WriteSceneDump(c->argument, error))
                    return Fail(*c, fmt::format("dump {} not written: {}", c->argument, error));
                Log::Info("Input script: dump {}", c->argument);
                break;
            case Verb::Quit:
                // Commands queued after quit in the same frame still run, since the loop goes on.
                // With nothing else left in the script, finished() is already true when the host
                // gets this call.
                if (host_) host_->Quit();
                break;
            default: break;
        }
    }
}

}  // namespace rl

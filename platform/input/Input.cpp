#include "platform/input/Input.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"

namespace rl {
namespace {

struct State {
    Engine* engine = nullptr;
    int hook = 0;
    std::weak_ptr<int> hookAlive;  // expires with the hook, that is with its engine
    unsigned generation = 0;
    std::deque<DisplayEvent> queue;
    std::vector<std::pair<int, std::function<void()>>> sources;
    int nextSource = 1;

    // The pointer as the events left it.
    bool down = false, held = false, up = false, back = false;
    Vec2 position{};
    Vec2 scroll{};

    // What the game's snapshot shows: the pointer above unless captured.
    // gameHeld is false for a finger that went down while captured.
    bool gameDown = false, gameHeld = false, gameUp = false, gameBack = false;
    Vec2 gamePosition{};
    Vec2 gameScroll{};

    const void* captureOwner = nullptr;
    Input::CaptureFn capture;

    struct Cover {
        int id;
        Input::CoverArea where;
        Input::CoverFn fn;
    };
    std::vector<Cover> covers;
    int nextCover = 1;
    int coverGesture = 0;  // the cover whose gesture the pointer is in; 0: none
};

State& S() {
    static State state;
    return state;
}

bool IsGameInput(DisplayEvent::Kind k) {
    using K = DisplayEvent::Kind;
    return k == K::PointerDown || k == K::PointerUp || k == K::PointerMove || k == K::Scroll || k == K::Back;
}

// Applies queued events up to the second change of the pointer or the
// second back press of this frame.
void ApplyQueue(Engine& engine) {
    State& s = S();
    s.down = s.up = s.back = false;
    s.scroll = {};
    while (!s.queue.empty()) {
        DisplayEvent e = s.queue.front();
        bool stop = false;
        // A paused game has gone to the background (or under a full-screen
        // ad): touches, the wheel and the back key are not its own, though
        // they are a capture's (the ad's close button).
        if (engine.applicationPaused() && !s.captureOwner && IsGameInput(e.kind)) {
            s.queue.pop_front();
            continue;
        }
        switch (e.kind) {
            case DisplayEvent::Kind::PointerMove:
                s.position = {e.x, e.y};
                break;
            case DisplayEvent::Kind::PointerDown:
                if (s.held) {  // a second down without an up: just a move
                    s.position = {e.x, e.y};
                    break;
                }
                s.position = {e.x, e.y};
                s.held = s.down = true;
                stop = true;
                break;
            case DisplayEvent::Kind::PointerUp:
                s.position = {e.x, e.y};
                if (!s.held) break;
                s.held = false;
                s.up = true;
                stop = true;
                break;
            case DisplayEvent::Kind::Scroll:
                s.position = {e.x, e.y};
                s.scroll += Vec2{e.wheelX, e.wheelY};
                break;
            case DisplayEvent::Kind::Back:
                if (s.back) return;  // stays queued for the next frame
                s.back = true;
                break;
            case DisplayEvent::Kind::FocusLost: engine.SendApplicationFocus(false); break;
            case DisplayEvent::Kind::FocusGained: engine.SendApplicationFocus(true); break;
            case DisplayEvent::Kind::Pause:
                // A finger held when the game leaves is let go without a tap.
                if (s.held) {
                    s.held = s.down = false;
                    if (s.gameHeld) EventSystem::Current().Cancel();
                    s.gameHeld = false;
                }
                engine.SendApplicationPause(true);
                break;
            case DisplayEvent::Kind::Resume: engine.SendApplicationPause(false); break;
            case DisplayEvent::Kind::Quit:
            case DisplayEvent::Kind::Resized: break;
        }
        s.queue.pop_front();
        if (stop) break;
    }
}

// The cover added last of those that hold `p`; 0: none.
int CoverAt(Vec2 p) {
    auto covers = S().covers;  // asking may add or remove covers
    for (auto it = covers.rbegin(); it != covers.rend(); ++it) {
        if (!it->where) continue;
        for (const Rect& r : it->where())
            if (r.Contains(p)) return it->id;
    }
    return 0;
}

Input::CoverFn CoverFnOf(int id) {
    for (auto& c : S().covers)
        if (c.id == id) return c.fn;
    return {};
}

void ClearGameSnapshot(State& s) {
    s.gameDown = s.gameUp = s.gameBack = false;
    s.gameScroll = {};
}

void RunInputStage(Engine& engine) {
    State& s = S();
    auto sources = s.sources;  // a source may remove itself
    for (auto& src : sources) src.second();
    ApplyQueue(engine);
    PointerSample sample;
    sample.position = s.position;
    sample.pressed = s.down;
    sample.held = s.held;
    sample.released = s.up;
    sample.scrollDelta = s.scroll;
    ClearGameSnapshot(s);
    if (s.captureOwner) {
        s.coverGesture = 0;  // the capture takes the finger from a cover too
        if (s.gameHeld) {
            s.gameHeld = false;
            EventSystem::Current().Cancel();
        }
        auto capture = s.capture;  // it may release the capture, and so itself
        if (capture) capture(sample, s.back);
        return;
    }
    // A press on a cover is the cover's, to its lift; the game sees a
    // released pointer where it last saw it, and keeps the back key.
    if (s.down && !s.gameHeld) s.coverGesture = CoverAt(s.position);
    if (s.coverGesture) {
        const int id = s.coverGesture;
        if (!s.held) s.coverGesture = 0;
        s.gameBack = s.back;
        if (auto fn = CoverFnOf(id)) fn(sample);
        return;
    }
    if (s.down) s.gameHeld = s.gameDown = true;
    if (s.up) {
        s.gameUp = s.gameHeld;  // a lift of a press the game never saw is not its own
        s.gameHeld = false;
    }
    s.gameBack = s.back;
    s.gamePosition = s.position;
    s.gameScroll = s.scroll;
    if (engine.applicationPaused()) return;
    EventSystem::Current().Process({s.gamePosition, s.gameDown, s.gameHeld, s.gameUp, s.gameScroll});
}

void ResetPointer(State& s) {
    s.queue.clear();
    s.down = s.held = s.up = s.back = false;
    s.scroll = {};
    s.gameHeld = false;
    ClearGameSnapshot(s);
    s.captureOwner = nullptr;
    s.capture = {};
    s.coverGesture = 0;
}

}  // namespace

bool Input::GetPointerDown() { return S().gameDown; }
bool Input::GetPointer() { return S().gameHeld; }
bool Input::GetPointerUp() { return S().gameUp; }
Vec2 Input::pointerPosition() { return S().gamePosition; }
Vec2 Input::scrollDelta() { return S().gameScroll; }
bool Input::GetBackDown() { return S().gameBack; }

void Input::Install(Engine& engine) {
    State& s = S();
    // A hook left on a living engine by an earlier installation goes inert.
    unsigned generation = ++s.generation;
    s.engine = &engine;
    ResetPointer(s);
    Vec2 view = Renderer::ViewSize();
    s.position = s.gamePosition = {view.x / 2, view.y / 2};
    EventSystem::Current().Reset();
    EventSystem::SetCoverTest(&Input::Covered);
    auto token = std::make_shared<int>(0);
    s.hookAlive = token;
    s.hook = engine.AddStageHook(Stage::Input, [&engine, generation, token] {
        (void)token;
        if (S().generation == generation) RunInputStage(engine);
    });
}

void Input::Uninstall() {
    State& s = S();
    ++s.generation;
    if (s.engine && !s.hookAlive.expired()) s.engine->RemoveStageHook(s.hook);
    s.engine = nullptr;
    s.hook = 0;
    ResetPointer(s);
    EventSystem::Current().Reset();
}

bool Input::installed() { return S().engine != nullptr; }

void Input::Feed(const DisplayEvent& event) { S().queue.push_back(event); }

void Input::Feed(const std::vector<DisplayEvent>& events) {
    for (auto& e : events) Feed(e);
}

size_t Input::pending() { return S().queue.size(); }

int Input::AddSource(std::function<void()> source) {
    State& s = S();
    int id = s.nextSource++;
    s.sources.push_back({id, std::move(source)});
    return id;
}

void Input::RemoveSource(int id) {
    auto& v = S().sources;
    v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

bool Input::SetCapture(const void* owner, CaptureFn fn) {
    State& s = S();
    if (!owner) {
        Log::Warning("Input: a capture needs an owner; the input stays with the game");
        return false;
    }
    if (s.captureOwner && s.captureOwner != owner) {
        Log::Warning("Input: the input is already captured; a second capture is refused");
        return false;
    }
    s.captureOwner = owner;
    s.capture = std::move(fn);
    return true;
}

void Input::ReleaseCapture(const void* owner) {
    State& s = S();
    if (!owner || s.captureOwner != owner) return;
    s.captureOwner = nullptr;
    s.capture = {};
}

bool Input::captured() { return S().captureOwner != nullptr; }

const void* Input::captureOwner() { return S().captureOwner; }

int Input::AddCover(CoverArea where, CoverFn fn) {
    State& s = S();
    const int id = s.nextCover++;
    s.covers.push_back({id, std::move(where), std::move(fn)});
    return id;
}

void Input::RemoveCover(int id) {
    State& s = S();
    std::erase_if(s.covers, [id](const State::Cover& c) { return c.id == id; });
}

bool Input::Covered(Vec2 screen) { return CoverAt(screen) != 0; }

}  // namespace rl

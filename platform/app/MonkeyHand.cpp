/*
 * Turns draws from one random stream into display events, one Play call per frame. A call advances
 * the gesture under way, counts down an absence or a wait, or has Begin start a new act. Taps and
 * key presses feed their events at once, while drags, scribbles and long presses share a timed
 * path that StepGesture walks. Targets are read from the live scene when an act begins, so the
 * input depends on the game's state as well as on the seed. Rest can cut in between calls and
 * leaves no gesture or absence open.
 */
#include "platform/app/MonkeyHand.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SceneDump.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace rl::app {
namespace {

using Kind = DisplayEvent::Kind;

// How often a child does what, out of the sum of the weights. Taps on
// buttons and drags make up most of her play; the rest is the phone's
// business and stays rare, so that scenes get played and not just left.
struct Weighted {
    MonkeyAct act;
    uint32_t weight;
};
constexpr Weighted kMix[] = {
    {MonkeyAct::ButtonTap, 30}, {MonkeyAct::Drag, 16},     {MonkeyAct::ObjectTap, 12},
    {MonkeyAct::Scribble, 8},   {MonkeyAct::Tap, 8},       {MonkeyAct::LongPress, 6},
    {MonkeyAct::Back, 3},       {MonkeyAct::Focus, 2},     {MonkeyAct::Pause, 2},
    {MonkeyAct::LowMemory, 1},  {MonkeyAct::SceneSwitch, 2},
};

constexpr uint32_t TotalWeight() {
    uint32_t sum = 0;
    for (auto& w : kMix) sum += w.weight;
    return sum;
}

MonkeyAct PickAct(MonkeyRandom& random) {
    // The weights add up to 90. A roll of 50 passes ButtonTap (50 - 30 = 20) and Drag (20 - 16 =
    // 4), then stops at ObjectTap, since 4 is below 12.
    uint32_t roll = random.Below(TotalWeight());
    for (auto& w : kMix) {
        if (roll < w.weight) return w.act;
        roll -= w.weight;
    }
    return MonkeyAct::Tap;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that don't meet would give a negative size; clamping makes that 0, which
    // VisibleTargets then drops.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A disabled or non-interactable button gives false, so it is still a target, but as a plain
// object.
bool IsLiveButton(const GameObject& g) {
    auto* b = g.GetComponent<Button>();
    return b && b->interactable && b->isActiveAndEnabled();
}

// The point at share t of the path, each segment taking equal time whatever its length. With 5
// points, t = 0.6 gives at = 2.4: 0.4 of the way from the third to the fourth. The path needs at
// least two points, or size() - 2 wraps around.
Vec2 Along(const std::vector<Vec2>& path, float t) {
    float at = std::clamp(t, 0.f, 1.f) * static_cast<float>(path.size() - 1);
    // At t = 1 this holds i at the last segment, where f becomes 1 and the result is the end point
    // itself.
    size_t i = std::min(static_cast<size_t>(at), path.size() - 2);
    float f = at - static_cast<float>(i);
    return {Lerp(path[i].x, path[i + 1].x, f), Lerp(path[i].y, path[i + 1].y, f)};
}

}  // namespace

const char* ToString(MonkeyAct act) {
    switch (act) {
        case MonkeyAct::ButtonTap: return "button-tap";
        case MonkeyAct::ObjectTap: return "object-tap";
        case MonkeyAct::Tap: return "tap";
        case MonkeyAct::Drag: return "drag";
        case MonkeyAct::Scribble: return "scribble";
        case MonkeyAct::LongPress: return "long-press";
        case MonkeyAct::Back: return "back";
        case MonkeyAct::Focus: return "focus";
        case MonkeyAct::Pause: return "pause";
        case MonkeyAct::LowMemory: return "low-memory";
        case MonkeyAct::SceneSwitch: return "scene-switch";
    }
    return "?";
}

// The step must be above zero, as Frames divides by it.
MonkeyHand::MonkeyHand(float step, std::vector<std::string> scenes) : step_(step), scenes_(std::move(scenes)) {}

void MonkeyHand::Reseed(uint64_t seed) {
    // Resting first keeps a gesture from one stream out of the next. The frame count and tally
    // carry on, so the fingerprint covers all runs of this hand.
    Rest();
    random_.Reseed(seed);
}

void MonkeyHand::Play() {
    ++frame_;
    // Gesture and absence are handled before the wait, so a wait set when an act began only starts
    // to count once that act is over.
    if (gestureOn_) return StepGesture();
    if (away_ > 0) {
        if (--away_ == 0) ComeBack();
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    Begin(PickAct(random_));
    // A child's pace: mostly quick, now and then a longer look (which lets
    // the game's own timed steps play out).
    wait_ = random_.Chance(0.08f) ? Frames(random_.Range(0.5f, 2.f)) : Frames(random_.Range(0.f, 0.3f)) - 1;
}

void MonkeyHand::Rest() {
    if (gestureOn_) {
        // The finger jumps to the path's end and lifts there, wherever it had got to. No random
        // number is drawn, so resting does not shift the stream.
        Vec2 last = gesture_.path.back();
        Feed(Kind::PointerMove, last);
        Feed(Kind::PointerUp, last);
        gestureOn_ = false;
    }
    if (away_ > 0) ComeBack();
    wait_ = 0;
}

// ---------------------------------------------------------------- acts

void MonkeyHand::Begin(MonkeyAct act) {
    switch (act) {
        case MonkeyAct::ButtonTap:
        case MonkeyAct::ObjectTap: {
            // What is on the screen now; a button tap with no button in
            // sight becomes a tap on something else, and that a tap anywhere.
            auto targets = VisibleTargets();
            // False also for a ButtonTap that finds no live button; the loop below then collects
            // the other objects, and the tally records the act really done.
            bool button = act == MonkeyAct::ButtonTap && std::any_of(targets.begin(), targets.end(), [](auto& t) { return t.button; });
            std::vector<const Target*> pick;
            for (auto& t : targets)
                if (t.button == button) pick.push_back(&t);
            if (pick.empty()) return Begin(MonkeyAct::Tap);
            Note(button ? MonkeyAct::ButtonTap : MonkeyAct::ObjectTap);
            // One draw after the other: the order of a call's arguments is
            // the compiler's choice, and a seed must not depend on it.
            Vec2 p = PointOn(pick[random_.Below(static_cast<uint32_t>(pick.size()))]->rect);
            int times = random_.Chance(0.2f) ? random_.Between(2, 3) : 1;  // now and then impatient
            return TapAt(p, times);
        }
        case MonkeyAct::Tap:
            Note(act);
            return TapAt(AnyPoint(), 1);
        case MonkeyAct::Drag: {
            // Mostly something picked up and dropped on something else.
            Vec2 from = random_.Chance(0.7f) ? SomewhereToTouch(random_.Chance(0.5f)) : AnyPoint();
            Vec2 to = random_.Chance(0.5f) ? SomewhereToTouch(false) : AnyPoint();
            return StartGesture(act, {from, to}, random_.Range(0.1f, 0.8f));
        }
        case MonkeyAct::Scribble: {
            // Back and forth around one place, as a finger paints.
            Vec2 view = Renderer::ViewSize();
            Vec2 centre = random_.Chance(0.7f) ? SomewhereToTouch(false) : AnyPoint();
            // On a 1080 by 1920 view this is 162 pixels to either side of the centre.
            float reach = 0.15f * std::min(view.x, view.y);
            std::vector<Vec2> path;
            for (int i = random_.Between(3, 8); i > 0; --i)
                path.push_back({std::clamp(centre.x + random_.Range(-reach, reach), 0.f, view.x - 1),
                                std::clamp(centre.y + random_.Range(-reach, reach), 0.f, view.y - 1)});
            return StartGesture(act, std::move(path), random_.Range(0.6f, 2.f));
        }
        case MonkeyAct::LongPress: {
            Vec2 p = SomewhereToTouch(random_.Chance(0.5f));
            // Two equal points hold the finger still and give Along the segment it needs.
            return StartGesture(act, {p, p}, random_.Range(0.6f, 1.5f));
        }
        case MonkeyAct::Back:
            Note(act);
            return Feed(Kind::Back);
        case MonkeyAct::Focus:
            Note(act);
            Feed(Kind::FocusLost);
            unfocused_ = true;
            // Frames never returns less than 1, so away_ is above zero and ComeBack is sure to be
            // reached.
            away_ = Frames(random_.Range(0.1f, 2.f));
            return;
        case MonkeyAct::Pause:
            // Leaving the app loses focus first; coming back resumes first.
            Note(act);
            Feed(Kind::FocusLost);
            Feed(Kind::Pause);
            unfocused_ = paused_ = true;
            away_ = Frames(random_.Range(0.2f, 3.f));
            return;
        case MonkeyAct::LowMemory:
            Note(act);
            return Device::RaiseLowMemory();
        case MonkeyAct::SceneSwitch: {
            if (scenes_.empty()) return Begin(MonkeyAct::Tap);
            Note(act);
            const std::string& name = scenes_[random_.Below(static_cast<uint32_t>(scenes_.size()))];
            // A switch feeds no display event, so the name is mixed in here for the fingerprint to
            // tell which scene was chosen.
            for (char c : name) Mix(static_cast<unsigned char>(c));
            return SceneManager::LoadScene(name);
        }
    }
}

void MonkeyHand::TapAt(Vec2 p, int times) {
    Feed(Kind::PointerMove, p);
    // Input takes one change of the pointer per frame, so these land on
    // consecutive frames.
    for (int i = 0; i < times; ++i) {
        Feed(Kind::PointerDown, p);
        Feed(Kind::PointerUp, p);
    }
}

void MonkeyHand::StartGesture(MonkeyAct act, std::vector<Vec2> path, float seconds) {
    Note(act);
    Feed(Kind::PointerMove, path.front());
    Feed(Kind::PointerDown, path.front());
    // The path is moved from here, so the events that read its front have to come first.
    gesture_ = Gesture{std::move(path), Frames(seconds), 0};
    gestureOn_ = true;
}

void MonkeyHand::StepGesture() {
    // Counting first puts the first move one step along. With 4 frames t runs 0.25, 0.5, 0.75, 1,
    // and the last step both moves and lifts.
    ++gesture_.done;
    Vec2 p = Along(gesture_.path, static_cast<float>(gesture_.done) / static_cast<float>(gesture_.frames));
    Feed(Kind::PointerMove, p);
    if (gesture_.done < gesture_.frames) return;
    Feed(Kind::PointerUp, p);
    gestureOn_ = false;
}

void MonkeyHand::ComeBack() {
    // The flags tell a pause from a mere loss of focus, which gets no Resume.
    if (paused_) Feed(Kind::Resume);
    if (unfocused_) Feed(Kind::FocusGained);
    paused_ = unfocused_ = false;
    away_ = 0;
}

// ---------------------------------------------------------------- where to touch

std::vector<MonkeyHand::Target> MonkeyHand::VisibleTargets() const {
    Canvas::UpdateAll();  // rectangles as the coming hit tests will see them
    Vec2 view = Renderer::ViewSize();
    const Rect screen{0, 0, view.x, view.y};
    std::vector<Target> out;
    Engine::Current().ForEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        auto rect = ScreenRectOf(g);
        if (!rect) return;
        Rect cut = Intersect(*rect, screen);
        // Leaves out objects outside the view and slivers under 2 pixels.
        if (cut.w < 2 || cut.h < 2) return;
        // Later draws index into this list, so its order matters to what a seed reproduces.
        out.push_back({cut, IsLiveButton(g)});
    });
    return out;
}

Vec2 MonkeyHand::SomewhereToTouch(bool preferButtons) {
    auto targets = VisibleTargets();
    if (targets.empty()) return AnyPoint();
    if (preferButtons) {
        std::vector<const Target*> buttons;
        for (auto& t : targets)
            if (t.button) buttons.push_back(&t);
        if (!buttons.empty()) return PointOn(buttons[random_.Below(static_cast<uint32_t>(buttons.size()))]->rect);
    }
    return PointOn(targets[random_.Below(static_cast<uint32_t>(targets.size()))].rect);
}

// Near the middle, where a child aims, but not always on it.
Vec2 MonkeyHand::PointOn(const Rect& r) {
    Vec2 c = r.Center();
    // Stays within the middle 80 percent: 10 to 90 on a side of 100. Braces evaluate left to
    // right, so x is drawn before y on every compiler.
    return {c.x + random_.Range(-0.4f, 0.4f) * r.w, c.y + random_.Range(-0.4f, 0.4f) * r.h};
}

Vec2 MonkeyHand::AnyPoint() {
    Vec2 view = Renderer::ViewSize();
    return {random_.Range(0, view.x), random_.Range(0, view.y)};
}

// At 60 frames a second 0.1 s becomes 6 frames, and 0 s becomes 1, which also keeps StepGesture
// from dividing by zero.
int MonkeyHand::Frames(float seconds) const { return std::max(1, static_cast<int>(std::lround(seconds / step_))); }

// ---------------------------------------------------------------- record

void MonkeyHand::Feed(Kind kind, Vec2 p) {
    DisplayEvent e{kind};
    e.x = p.x;
    e.y = p.y;
    Input::Feed(e);
    ++tally_.events;
    Mix(static_cast<uint64_t>(frame_));
    Mix(static_cast<uint64_t>(kind));
    // The exact bits are mixed, so even the smallest difference in position changes the
    // fingerprint.
    Mix(std::bit_cast<uint32_t>(p.x));
    Mix(std::bit_cast<uint32_t>(p.y));
}

void MonkeyHand::Note(MonkeyAct act) {
    ++tally_.acts[static_cast<size_t>(act)];
    Mix(0x100 + static_cast<uint64_t>(act));
}

void MonkeyHand::Mix(uint64_t value) {
    // FNV-1a over the eight bytes, lowest first. Shifting gives the same result on either byte
    // order, and the unsigned product wraps by definition. The order of calls counts, not just
    // their values.
    for (int i = 0; i < 8; ++i) tally_.fingerprint = (tally_.fingerprint ^ ((value >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
}

}  // namespace rl::app

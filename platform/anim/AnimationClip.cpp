/*
 * Holds keyed tracks and event lists, and turns a time into property values. The builder methods
 * tidy the keys, wrap a setter and an optional getter into a KeyTrack, and return the clip for
 * chaining. Begin must run before Apply: it finds each track's target and fills in the keys
 * without a value, and Apply then samples those values and hands the result to the setter. The
 * clip has no clock and calls no events; its player passes the time in and takes the merged list
 * from Events.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

float Mix(float a, float b, float t) { return a + (b - a) * t; }
Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Keys sorted by time; keys at a non-finite time are dropped with an error.
template <class T>
std::vector<Key<T>> Tidy(std::vector<Key<T>> keys, const std::string& clip) {
    // A NaN time would break the ordering std::stable_sort relies on, and an infinite one would
    // leave a segment without a usable length.
    auto bad = std::remove_if(keys.begin(), keys.end(), [](const Key<T>& k) { return !std::isfinite(k.time); });
    if (bad != keys.end()) {
        Log::Error("AnimationClip '{}': dropped {} key(s) at a time that is not a number", clip, keys.end() - bad);
        keys.erase(bad, keys.end());
    }
    // Negative times become 0. The stable sort keeps keys of equal time in the order given, so two
    // keys at 0.5 make a jump: the value heads for the first and goes on from the second.
    for (auto& k : keys) k.time = std::max(0.f, k.time);
    std::stable_sort(keys.begin(), keys.end(), [](const Key<T>& a, const Key<T>& b) { return a.time < b.time; });
    return keys;
}

// A key "from the current value" needs a getter to read that value.
template <class T>
void WarnIfNoStart(const std::vector<Key<T>>& keys, bool haveGetter, const std::string& clip) {
    if (haveGetter) return;
    for (auto& k : keys)
        if (!k.value) {
            Log::Warning("AnimationClip '{}': a key without a value and no getter starts from zero", clip);
            return;
        }
}

// keys_ stays as built, while Begin replaces target_ and values_; after it, values_ has one entry
// per key, at the same index.
template <class T>
class KeyTrack : public AnimationTrack {
public:
    using Set = std::function<void(GameObject&, T)>;
    using Get = std::function<T(GameObject&)>;

    KeyTrack(std::vector<Key<T>> keys, std::string path, Set set, Get get, std::string clip)
        : keys_(std::move(keys)), path_(std::move(path)), set_(std::move(set)), get_(std::move(get)), clip_(std::move(clip)) {}

    void Begin(GameObject& owner) override {
        target_.Reset(&owner);
        if (!path_.empty()) {
            Transform* t = owner.transform().Find(path_);
            target_.Reset(t ? &t->gameObject() : nullptr);
            if (!t && !warned_) {
                warned_ = true;
                Log::Warning("AnimationClip '{}': '{}' has no child '{}'", clip_, owner.name(), path_);
            }
        }
        values_.clear();
        GameObject* g = target_.Get();
        // The getter is read once per Begin, so the empty keys of a track share one starting
        // value. Without a target or a getter that value is T{}.
        T current{};
        if (g && get_) current = get_(*g);
        for (auto& k : keys_) values_.push_back(k.value ? *k.value : current);
    }

    void Apply(float time) override {
        GameObject* g = target_.Get();
        // Before Begin values_ is empty, and the size check keeps Sample from reading past it.
        if (!g || keys_.empty() || values_.size() != keys_.size()) return;
        set_(*g, Sample(time));
    }

    float EndTime() const override { return keys_.empty() ? 0 : keys_.back().time; }
    std::unique_ptr<AnimationTrack> Clone() const override { return std::make_unique<KeyTrack>(*this); }

private:
    // Needs at least one key, which Apply checks. With keys {0, 0} and {0.25, 1, OutQuad}, time
    // 0.125 gives t = 0.5, the curve gives 0.75, and so the value is 0.75. Outside the keys the
    // first or last value holds.
    T Sample(float time) const {
        if (time <= keys_.front().time) return values_.front();
        for (size_t i = 1; i < keys_.size(); ++i) {
            if (time < keys_[i].time) {
                float span = keys_[i].time - keys_[i - 1].time;
                float t = span > 0 ? (time - keys_[i - 1].time) / span : 1;
                return Mix(values_[i - 1], values_[i], Evaluate(keys_[i].ease, t));
            }
        }
        return values_.back();
    }

    std::vector<Key<T>> keys_;
    std::string path_;
    Set set_;
    Get get_;
    std::string clip_;
    Ref<GameObject> target_;
    std::vector<T> values_;  // keys' values with the empty ones filled in
    bool warned_ = false;
};

}  // namespace

AnimationClip::AnimationClip(std::string name) : name_(std::move(name)) {}

// A cloned KeyTrack brings its target and starting values along; the copy's own Begin replaces
// them.
AnimationClip::AnimationClip(const AnimationClip& other)
    : name_(other.name_), length_(other.length_), loop_(other.loop_), events_(other.events_), endEvents_(other.endEvents_) {
    for (auto& t : other.tracks_) tracks_.push_back(t->Clone());
}

AnimationClip& AnimationClip::operator=(const AnimationClip& other) {
    // The copy is built first and then moved in, so a throw while cloning leaves this clip as it
    // was.
    if (this != &other) *this = AnimationClip(other);
    return *this;
}

float AnimationClip::length() const {
    // A negative length_ means none was set. A last key at 0.5 and an event at 0.8 then give 0.8.
    // End events don't count, since they take their time from this result.
    if (length_ >= 0) return length_;
    float end = 0;
    for (auto& t : tracks_) end = std::max(end, t->EndTime());
    for (auto& e : events_) end = std::max(end, e.time);
    return end;
}

AnimationClip& AnimationClip::SetLength(float seconds) {
    if (std::isfinite(seconds) && seconds >= 0) length_ = seconds;
    else Log::Error("AnimationClip '{}': length {} is not a time", name_, seconds);
    return *this;
}

AnimationClip& AnimationClip::Loop(bool on) {
    loop_ = on;
    return *this;
}

AnimationClip& AnimationClip::AddTrack(std::unique_ptr<AnimationTrack> track) {
    tracks_.push_back(std::move(track));
    return *this;
}

AnimationClip& AnimationClip::LocalPosition(std::vector<Key<Vec3>> keys, std::string path) {
    return AddTrack(std::make_unique<KeyTrack<Vec3>>(
        Tidy(std::move(keys), name_), std::move(path), [](GameObject& g, Vec3 v) { g.transform().SetLocalPosition(v); },
        [](GameObject& g) { return g.transform().localPosition(); }, name_));
}

AnimationClip& AnimationClip::LocalScale(std::vector<Key<Vec3>> keys, std::string path) {
    return AddTrack(std::make_unique<KeyTrack<Vec3>>(
        Tidy(std::move(keys), name_), std::move(path), [](GameObject& g, Vec3 v) { g.transform().SetLocalScale(v); },
        [](GameObject& g) { return g.transform().localScale(); }, name_));
}

// The angle is mixed as a plain number, without wrapping: halfway from 350 to 10 it is 180, not 0.
AnimationClip& AnimationClip::LocalRotation(std::vector<Key<float>> keys, std::string path) {
    return AddTrack(std::make_unique<KeyTrack<float>>(
        Tidy(std::move(keys), name_), std::move(path), [](GameObject& g, float v) { g.transform().SetLocalRotation(v); },
        [](GameObject& g) { return g.transform().localRotation(); }, name_));
}

AnimationClip& AnimationClip::Float(std::function<void(float)> set, std::function<float()> get, std::vector<Key<float>> keys) {
    if (!set) {
        Log::Error("AnimationClip '{}': a float track without a setter is ignored", name_);
        return *this;
    }
    // This has to look at the keys before they are moved into the track below.
    WarnIfNoStart(keys, bool(get), name_);
    KeyTrack<float>::Get g;
    // An empty getter must leave g empty. Wrapped in a lambda it would look like a getter to
    // KeyTrack::Begin, and calling it would throw.
    if (get) g = [get](GameObject&) { return get(); };
    return AddTrack(std::make_unique<KeyTrack<float>>(Tidy(std::move(keys), name_), std::string{},
                                                      [set](GameObject&, float v) { set(v); }, g, name_));
}

AnimationClip& AnimationClip::Vector(std::function<void(Vec3)> set, std::function<Vec3()> get, std::vector<Key<Vec3>> keys) {
    if (!set) {
        Log::Error("AnimationClip '{}': a vector track without a setter is ignored", name_);
        return *this;
    }
    WarnIfNoStart(keys, bool(get), name_);
    KeyTrack<Vec3>::Get g;
    if (get) g = [get](GameObject&) { return get(); };
    return AddTrack(std::make_unique<KeyTrack<Vec3>>(Tidy(std::move(keys), name_), std::string{},
                                                     [set](GameObject&, Vec3 v) { set(v); }, g, name_));
}

AnimationClip& AnimationClip::Event(float time, std::string method, std::string arg) {
    if (!std::isfinite(time)) {
        Log::Error("AnimationClip '{}': event '{}' at a time that is not a number is ignored", name_, method);
        return *this;
    }
    events_.push_back({std::max(0.f, time), std::move(method), std::move(arg)});
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return *this;
}

AnimationClip& AnimationClip::OnEnd(std::string method, std::string arg) {
    // The 0 is only a placeholder; Events fills in the real time.
    endEvents_.push_back({0, std::move(method), std::move(arg)});
    return *this;
}

void AnimationClip::Begin(GameObject& owner) {
    for (auto& t : tracks_) t->Begin(owner);
}

void AnimationClip::Apply(float time) {
    for (auto& t : tracks_) t->Apply(time);
}

// With a length of 0.5, an event at 0.8 moves to 0.5. End events are appended last and the sort is
// stable, so they follow other events at that same time.
std::vector<ClipEvent> AnimationClip::Events() const {
    std::vector<ClipEvent> all = events_;
    const float end = length();
    for (auto& e : all) e.time = std::min(e.time, end);  // past a set length: at the end
    for (auto e : endEvents_) {
        e.time = end;
        all.push_back(std::move(e));
    }
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return all;
}

}  // namespace rl

#pragma once
// Small animation clips defined in code: keyed tracks over time, and named
// methods called at moments of the clip.
//
//   AnimationClip fade("Fade");
//   fade.Float([img](float a) { if (img) img->SetAlpha(a); }, nullptr,
//              {{0, 0.f}, {0.25f, 1.f, Ease::OutQuad}, {0.5f, 0.f}})
//       .OnEnd("Disable");
//
// Transform tracks act on the animator's object, or on a descendant named by
// a path of child names ("Panel/Icon"). Other properties (a colour's alpha, a
// camera's size) go through setters, and getters where a clip starts from the
// value the property has when the clip begins: a key without a value means
// exactly that. Setters should hold handles (Ref<>), not raw pointers, to
// what they change.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/Easing.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace rl {

class GameObject;

template <class T>
struct Key {
    float time = 0;
    std::optional<T> value;    // empty: the property's value when the clip starts
    Ease ease = Ease::Linear;  // shapes the way from the previous key to this one
};

// A named method called on the components of the animator's object.
struct ClipEvent {
    float time = 0;
    std::string method;
    std::string arg;
};

class AnimationTrack {
public:
    virtual ~AnimationTrack() = default;
    // Finds the target and takes the starting values of keys without one.
    virtual void Begin(GameObject& owner) = 0;
    virtual void Apply(float time) = 0;
    virtual float EndTime() const = 0;
    virtual std::unique_ptr<AnimationTrack> Clone() const = 0;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = {});
    AnimationClip(AnimationClip&&) = default;
    AnimationClip& operator=(AnimationClip&&) = default;
    // Copies get their own tracks: each plays for its own animator.
    AnimationClip(const AnimationClip& other);
    AnimationClip& operator=(const AnimationClip& other);

    const std::string& name() const { return name_; }
    // The set length, or else the time of the last key or event.
    float length() const;
    AnimationClip& SetLength(float seconds);
    bool looping() const { return loop_; }
    AnimationClip& Loop(bool on = true);

    AnimationClip& LocalPosition(std::vector<Key<Vec3>> keys, std::string path = {});
    AnimationClip& LocalScale(std::vector<Key<Vec3>> keys, std::string path = {});
    AnimationClip& LocalRotation(std::vector<Key<float>> keys, std::string path = {});
    AnimationClip& Float(std::function<void(float)> set, std::function<float()> get, std::vector<Key<float>> keys);
    AnimationClip& Vector(std::function<void(Vec3)> set, std::function<Vec3()> get, std::vector<Key<Vec3>> keys);

    AnimationClip& Event(float time, std::string method, std::string arg = {});
    // Calls the method once the clip has played to its end.
    AnimationClip& OnEnd(std::string method, std::string arg = {});

    // Two keys: from `from` (empty: the current value) to `to` over `seconds`.
    template <class T>
    static std::vector<Key<T>> Tween(std::optional<T> from, T to, float seconds, Ease ease = Ease::Linear, float delay = 0) {
        return {{delay, from, Ease::Linear}, {delay + seconds, to, ease}};
    }

    // ---- playing (the animator's side) ----
    void Begin(GameObject& owner);
    void Apply(float time);
    // Events sorted by time; end events, and events set past the clip's
    // length, carry the length.
    std::vector<ClipEvent> Events() const;

private:
    AnimationClip& AddTrack(std::unique_ptr<AnimationTrack> track);

    std::string name_;
    float length_ = -1;
    bool loop_ = false;
    std::vector<std::unique_ptr<AnimationTrack>> tracks_;
    std::vector<ClipEvent> events_;
    std::vector<ClipEvent> endEvents_;
};

}  // namespace rl

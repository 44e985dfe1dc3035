#pragma once
// A component: behaviour attached to a scene object. The engine calls the
// hooks below; a component overrides the ones it needs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Methods.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace rl {

class GameObject;
class Transform;
class Collider2D;

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    // The enabled flag (a disabled component gets no Start/Update/LateUpdate).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Type name without namespaces, as shown in dumps and logs.
    std::string TypeName() const;

    // Methods callable by name (timed calls, animation callbacks, messages).
    virtual const MethodTable& Methods() const;

    // ---- lifecycle hooks ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Update and LateUpdate run only for components that asked for them with
    // UseUpdate()/UseLateUpdate() (usually in the constructor), so the frame
    // loop visits only the components that do something each frame.
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}

    // ---- timed calls (by method name, in game seconds) ----
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float interval);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;
    // Calls a named method now; false (and one error in the log) when unknown.
    bool CallMethod(std::string_view method, const std::string& arg = {});

    // ---- frame routines ----
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Opts this component in (or out) of the per-frame hooks.
    void UseUpdate(bool on = true);
    void UseLateUpdate(bool on = true);
    bool usesUpdate() const { return uses_ & kUsesUpdate; }
    bool usesLateUpdate() const { return uses_ & kUsesLateUpdate; }

    // ---- sugar for looking at the owner ----
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyCalled_ = false;
    size_t registryIndex_ = SIZE_MAX;  // SIZE_MAX: not in the engine's registry
    static constexpr unsigned char kUsesUpdate = 1, kUsesLateUpdate = 2;
    unsigned char uses_ = 0;
    bool objectActive_ = false;  // mirrors the owner's activeInHierarchy for the frame loop
    int routineCount_ = 0;
};

}  // namespace rl

// The template sugar above is defined with GameObject.
#include "platform/engine/GameObject.h"

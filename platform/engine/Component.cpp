/*
 * Holds the parts of a component that need the engine or its owner object. Most calls pass
 * straight to the current Engine, which keeps the timed calls and routines, while the component
 * keeps its own flags and its slot number in the engine's registry. Until it is attached, the flag
 * setters just store their value.
 */
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace rl {

Component::Component() = default;
// Whatever frees a component, the frame loop must not meet it again.
Component::~Component() {
    // Engine teardown sets the index to SIZE_MAX before freeing, so this handles components freed
    // another way, possibly after the engine is gone.
    if (registryIndex_ != SIZE_MAX)
        if (auto* e = Engine::CurrentOrNull()) e->Forget(this);
}

void Component::UseUpdate(bool on) {
    const unsigned char before = uses_;
    // The bits are independent: with uses_ at 2, turning Update on gives 3 and turning it off
    // again gives 2.
    uses_ = static_cast<unsigned char>(on ? (uses_ | kUsesUpdate) : (uses_ & ~kUsesUpdate));
    if (uses_ != before && registryIndex_ != SIZE_MAX) Engine::Current().OnHooksChanged();
}

void Component::UseLateUpdate(bool on) {
    const unsigned char before = uses_;
    uses_ = static_cast<unsigned char>(on ? (uses_ | kUsesLateUpdate) : (uses_ & ~kUsesLateUpdate));
    if (uses_ != before && registryIndex_ != SIZE_MAX) Engine::Current().OnHooksChanged();
}

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the engine is told, because OnComponentEnabledChanged reads the new value to
    // choose between OnEnable and OnDisable.
    enabled_ = on;
    if (owner_) owner_->transform().Changed();
    if (owner_) Engine::Current().OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns malloc'ed memory, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && dem ? dem.get() : mangled;
    // Drop namespaces, keep nested class names readable ("AdmobAdsSystem" from "Vesperlin::AdmobAdsSystem").
    if (full.find('<') == std::string::npos) {
        // Template names stay whole: cutting "a::Pool<a::Item>" at the last "::" would leave
        // "Item>".
        auto pos = full.rfind("::");
        if (pos != std::string::npos) full = full.substr(pos + 2);
    }
    return full;
}

const MethodTable& Component::Methods() const {
    static const MethodTable empty;
    return empty;
}

void Component::Invoke(std::string_view method, float delay) { Engine::Current().Invoke(this, method, delay); }
void Component::InvokeRepeating(std::string_view method, float delay, float interval) {
    Engine::Current().Invoke(this, method, delay, interval);
}
void Component::CancelInvoke() { Engine::Current().CancelInvoke(this, {}); }
void Component::CancelInvoke(std::string_view method) {
    // The engine takes an empty name to mean every method, so it must not get through here.
    if (method.empty()) return;
    Engine::Current().CancelInvoke(this, method);
}
bool Component::IsInvoking() const { return Engine::Current().IsInvoking(this, {}); }
bool Component::IsInvoking(std::string_view method) const { return Engine::Current().IsInvoking(this, method); }

bool Component::CallMethod(std::string_view method, const std::string& arg) {
    if (auto* call = Methods().Find(method)) {
        (*call)(*this, arg);
        return true;
    }
    Engine::Current().ReportUnknownMethod(*this, method);
    return false;
}

RoutineHandle Component::StartCoroutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }
void Component::StopAllCoroutines() { Engine::Current().StopRoutinesOf(this); }

}  // namespace rl

#pragma once
// ISingleton<T>: the accessor of a component that exists once and registers
// nothing. Instance() looks the component up in the loaded scenes (inactive
// objects included) whenever it holds none, or the one it held has been
// destroyed, and keeps the first one found. It does not keep the component
// alive across scene loads; where it lives is scene set-up. Main thread.
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace rl {

template <class T>
class ISingleton : public Component {
public:
    // Null when no such component is in the loaded scenes; asked again, it
    // searches again.
    static T* Instance() {
        if (!Instance_ && Engine::CurrentOrNull()) Instance_ = FindFirstObjectOfType<T>(true);
        return Instance_.Get();
    }

protected:
    static inline Ref<T> Instance_;
};

}  // namespace rl

// The grown-ups' controller as the language picker's tests need it, until
// shell/ParentalController.cpp is on this branch: a restart clears the typed
// answer, as the real one does, and nothing else happens. Once the real one
// is here this file clashes with it at link time (the class's virtual table
// is defined twice): delete it; the tests need nothing else.
#include "shell/ParentalController.h"
#include "platform/ui/Text.h"

namespace rl {

void ParentalController::Restart() {
    if (Text* typed = solution.Get()) typed->text.clear();
}
void ParentalController::Start() {}
void ParentalController::OnEnable() {}
void ParentalController::OnDisable() {}
void ParentalController::Update() {}
const MethodTable& ParentalController::Methods() const { return Component::Methods(); }

}  // namespace rl

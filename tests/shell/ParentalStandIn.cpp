#include "tests/shell/ParentalStandIn.h"

#include "shell/ParentalController.h"

namespace rl {

namespace testing {

int& ParentalRestarts() {
    static int restarts = 0;
    return restarts;
}

}  // namespace testing

void ParentalController::Restart() { ++testing::ParentalRestarts(); }
void ParentalController::Start() {}
void ParentalController::OnEnable() {}
void ParentalController::OnDisable() {}
void ParentalController::Update() {}
const MethodTable& ParentalController::Methods() const { return Component::Methods(); }

}  // namespace rl

#pragma once
// The grown-ups' controller as the language picker's tests need it: it
// counts the panel's restarts and does nothing else (ParentalStandIn.cpp).
//
// Temporary: shell/ParentalController.cpp does not exist yet. Once it does,
// this stand-in clashes with it at link time (the class's virtual table is
// defined twice); delete ParentalStandIn.cpp and count the restarts by what
// the real Restart does.
namespace rl::testing {

int& ParentalRestarts();

}  // namespace rl::testing

// Rosalume: the game binary.
#include "game/Game.h"
#include "platform/app/Host.h"

int main(int argc, char** argv) {
    return rl::app::Run(argc, argv, rosalume::Game());
}

#pragma once
// The grown-ups' area of the title screen: a root canvas of its own over
// the menus, inactive until the grown-ups' button opens it. First a gate (a
// keypad for a birth year), then the grown-ups' panel with its links, the
// maker's offer and the language picker.
//
// Object paths that scripts tap:
//   ParentalGate/Numeros/Key N          the keypad's digits, N from 0 to 9
//   ParentalGate/Numeros/Delete         takes the last digit away
//   ParentalGate/Numeros/Close          closes the area
//   ParentalGate/Numeros/Solution       the digits typed so far (a label)
//   ParentalGate/Info/Close             closes the area
//   ParentalGate/Info/Links/Rate, MoreGames, Website, Privacy
//   ParentalGate/Info/Links/Social/Twitter, Facebook, Instagram, Tiktok
//   ParentalGate/Info/CrossPromo        the maker's offer (RemoteButton); its picture CrossPromo/Offer
//   ParentalGate/Info/Language/Left, Right   the language picker's arrows; its name Language/Name
#include "platform/engine/GameObject.h"

namespace rl {
class Camera;
}

namespace rosalume {

// Sorting order of the area's canvas: above the menu's canvas and every card
// drawing, below the fade overlay's canvas.
inline constexpr int kParentalAreaOrder = 500;

// The area, inactive, drawn by `camera` in front of everything else it draws.
rl::GameObject* AddParentalArea(rl::Camera* camera);

}  // namespace rosalume

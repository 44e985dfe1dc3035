#pragma once
// The princess cards of the selection menu: each card holds every variant of
// the princess's body (per skin), eyes, brows, hair and dress as the
// dressing room counts them, shows one of each, and draws them with the
// dressing room's own doll drawings, so the princess chosen on a card is the
// one who appears in the dressing room.
//
// A card (an object under the scroll view's content) is laid out as
//   Outline                   the centre card's highlight
//   Button                    the tile that takes the taps
//   Doll/Body/Skin N          body, with its floor shadow and head
//   Doll/Eye1/Eye N, Doll/Eye2/Eye N, Doll/Brows/brows N,
//   Doll/Hair/Hair N          hair behind and in front of the princess
//   Doll/Dress/dress N
//   Sparkles                  the burst when the card is chosen
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/ScrollRect.h"

namespace rl {
class UIBodyInfo;
}

namespace rosalume::cards {

// Design pixels: a card at scale 1, and the distance between cards.
inline constexpr float kCardWidth = 460, kCardHeight = 720, kCardSpacing = 540;

// Child indices of the shown variants, as the game manager takes them.
struct Look {
    int skin, eye, brows, hair, dress;
};
// The princesses of the menu, in row order.
const std::vector<Look>& Looks();

// A card at `index` of the row under `content`, its drags passed on to `scroll`.
rl::UIBodyInfo* AddPrincessCard(rl::GameObject* content, int index, const Look& look, rl::ScrollRect* scroll);

// Rasterises the cards' drawings ahead (any thread), so the build finds them ready.
void PrepareCardArt();

}  // namespace rosalume::cards

#pragma once
// The rating popup, added to a menu scene: it opens over the selection menu
// when the rate controller says so (see shell/RateController.h) and asks the
// grown-up to rate the game.
//
// A heart card over a veil, popping in and out. Its buttons read without
// words: the big row of five golden stars rates, the soft cross closes, and
// the small muted bell with a slash asks never to be asked again. Short
// labels under them are for the grown-up.
//
// Object paths that scripts tap and dumps show:
//   RatePopup                         the popup's canvas, above the menus; the rate controller
//   RatePopup/Popup                   the popup (inactive until it opens; inactive again once closed)
//   RatePopup/Popup/Veil              takes the taps meant for the menu below
//   RatePopup/Popup/Card              the card, which pops in and out
//   RatePopup/Popup/Card/Yes          rate the game (the store's review, or its page)
//   RatePopup/Popup/Card/No           not now
//   RatePopup/Popup/Card/Never        don't ask again
//   RatePopup/Popup/Card/Title, Message, Yes/Label, No/Label, Never/Label   the grown-up's texts
//   RateNativo                        the review flow (survives loads; one for the run)
namespace rl {
class GameObject;
}

namespace rosalume {

// Adds the popup (inactive) with its rate controller, and the review flow's
// object when the run has none yet. Returns the popup's canvas object.
rl::GameObject* AddRatePopup();

}  // namespace rosalume

#pragma once
// ParentalController: the grown-ups' area of the title screen, a gate and a
// panel on the area's root object (inactive until the grown-ups' button
// switches it on).
//
// The gate is a keypad on which a grown-up types a birth year: a year from
// 100 to 18 years before the current one (the device's local date) opens
// the panel; any other answer of four digits closes the whole area. The
// delete key takes the last digit away and typing goes on. The panel holds
// the links (this game's store page, the maker's other games, social pages,
// web site, privacy policy) and the language picker. The back key closes
// whichever of the two is up, and every opening starts at the gate again.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace rl {

class Animator;
class Text;
class VerticalLayoutGroup;

class ParentalController : public Component {
public:
    ParentalController() { UseUpdate(); }

    // ---- fields ----
    Ref<Text> solution;
    Ref<Animator> _animNumeros;
    Ref<Animator> _animInfo;
    bool isAdult = false;
    Ref<GameObject> numeros;
    Ref<GameObject> info;
    Ref<VerticalLayoutGroup> hlg;  // may be absent

    // The store's web address of an app's details page, before the app's id.
    static constexpr const char* kStoreDetailsPrefix = "https://play.google.com/store/apps/details?id=";
    static constexpr const char* kPrivacyPolicy = "https://www.vesperlin.com/privacy";
    static constexpr float kCloseSeconds = 0.2f;

    // ---- the keypad ----
    void PutChar(int i);
    void DeleteChar();
    void CheckSolution();

    // ---- closing ----
    void CloseNumeros();
    void CloseInfo();
    void Disable();

    // ---- the panel ----
    void Restart();
    void RateApp();
    void MoreGames();
    void OpenTwitter();
    void OpenInstagram();
    void OpenFacebook();
    void OpenTiktok();
    void OpenLumaro();
    void OpenPrivacy();

    // ---- lifecycle ----
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    const MethodTable& Methods() const override;

private:
    static constexpr const char* URL_MORE_Android = "https://play.google.com/store/apps/developer?id=Vesperlin+Games";
    static constexpr const char* URL_TWITTER = "https://twitter.com/vesperlingames";
    static constexpr const char* URL_FACEBOOK = "https://www.facebook.com/vesperlingames";
    static constexpr const char* URL_INSTAGRAM = "https://www.instagram.com/vesperlingames";
    static constexpr const char* URL_TIKTOK = "https://www.tiktok.com/@vesperlingames";
    static constexpr const char* URL_LUMARO = "https://www.vesperlin.com";

    Routine Reenable();
    void ShowCurrentPanel();
};

}  // namespace rl

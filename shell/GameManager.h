#pragma once
// GameManager: the game state that outlives scene loads.
//
// It carries the chosen princess from the selection menu to the dressing
// room, the current language, the stored-settings keys of the language and
// the sound switch, and the shared fade overlay that covers scene changes.
//
// Registration: a later duplicate destroys its whole object (children and
// all) at once, so none of its other steps run; the registered one keeps its
// object alive across loads.
#include <string>

#include "localization/LanguageCode.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class GameManager : public Component {
public:
    static Ref<GameManager> Instance;
    static constexpr const char* kDefaultSoundKey = "PP_SOUND";
    static constexpr const char* kDefaultLanguageKey = "PPLANG";
    static constexpr const char* kDressingRoomScene = "PrincessGame";

    // ---- fields ----
    int hairToLoad = 0;
    int skinToLoad = 0;
    int eyeToLoad = 0;
    int browsToLoad = 0;
    int dressToLoad = 0;
    // True while the title screen is still to be shown and left by its own
    // timed steps; once false a later "MainMenu" opens the selection menu.
    bool fromFade = true;
    AudioClipPtr backgroundMusic;
    AudioClipPtr buttonClip;
    AudioClipPtr gliterSoundLoop;
    std::string PP_Sound = kDefaultSoundKey;
    Ref<GameObject> fade;
    LanguageCode language_ = LanguageCode::EN;
    std::string PP_LANG = kDefaultLanguageKey;

    // The source of the menus' glitter loop (empty once a princess was chosen).
    AudioSource* glitterSource() const { return audioSourceGlit.Get(); }

    // ---- operations ----
    // A princess card was chosen: click, fade, then the dressing room.
    void LoadPrincesScene(int hair, int skin, int eye, int brows, int dress);
    void InvokeFade();
    // Shows the fade and keeps it at full cover until the next scene load
    // has happened, for a load that comes later than the fade's full cover.
    void ShowFadeUntilLoad();
    void DelayedLoad();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const MethodTable& Methods() const override;

private:
    void ChooseLanguage();

    Ref<AudioSource> audioSourceGlit;
    bool nextFadeUntilLoad_ = false;  // the next InvokeFade covers the dressing room's load
};

}  // namespace rl

/*
 * Keeps an image's sprite in step with the game manager's language by comparing it with the last
 * one applied on each update.
 */
#include "shell/SetImageByLang.h"

#include "platform/ui/Image.h"
#include "shell/GameManager.h"

namespace rl {

void SetImageByLang::Awake() {
    _img = GetComponent<Image>();
    ChangeImage();
}

void SetImageByLang::Update() {
    const GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    // imgChanged stays false while there is no game manager, so a change missed in Awake is made
    // up here.
    if (!imgChanged || gm->language_ != language_) ChangeImage();
}

void SetImageByLang::ChangeImage() {
    const GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    language_ = gm->language_;
    if (Image* image = _img.Get()) {
        // With duplicate entries the last match wins; with none the sprite stays as it was.
        for (const LangImage& entry : langImages) {
            if (entry.languageCode != language_) continue;
            image->sprite = entry.sp;
            if (setnativeSize) image->SetNativeSize();
        }
    }
    imgChanged = true;
}

}  // namespace rl

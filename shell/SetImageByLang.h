#pragma once
// SetImageByLang: an image with a picture per language (a title drawn with
// its words), swapped when the game's language changes.
//
// Each frame it compares the language it last showed with the game
// manager's; the list is walked only when they differ. Every entry of the
// current language is applied in order, so when several match the last one
// stays; with none, the image keeps the sprite it has.
#include <vector>

#include "localization/LanguageCode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/Sprite.h"

namespace rl {

class Image;

struct LangImage {
    SpritePtr sp;
    LanguageCode languageCode = LanguageCode::EN;
};

class SetImageByLang : public Component {
public:
    SetImageByLang() { UseUpdate(); }

    // ---- fields ----
    std::vector<LangImage> langImages;
    Ref<Image> _img;  // found on the object
    // The image takes the size of each new sprite.
    bool setnativeSize = false;

    // Shows the picture of the game manager's current language.
    void ChangeImage();

    void Awake() override;
    void Update() override;

private:
    LanguageCode language_ = LanguageCode::EN;
    bool imgChanged = false;
};

}  // namespace rl

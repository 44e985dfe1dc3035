#pragma once
// PhotoCanvasController: the dressing room's photo mode. It sits on the photo
// screen, which the dressing room shows and hides.
//
// A picture is not a screenshot of the device: the photo camera is given the
// framing of the photo view's camera, draws the princess and her background
// into a render texture at the end of the frame, and that is read back into
// a texture of its own, saved into the gallery album "Album" (when the
// gallery may be written) and shown in the screen's last-picture image with a
// flash.
//
// Each time the screen is shown it checks Android's storage permission and,
// without it, asks for it and for the gallery's write permission (neither
// answer is waited for).
//
// Missing scene references are logged once each, naming the field; only the
// steps that need them are skipped.
#include <set>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace rl {

class PhotoCanvasController : public Component {
public:
    static constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* kAlbum = "Album";

    // ---- fields ----
    TexturePtr texSave;           // the picture being taken; a new one per picture
    Ref<Camera> camFoto;          // draws into screenshotRt
    Ref<Camera> camFinal;         // the photo view's camera, whose framing the picture copies
    RenderTexturePtr screenshotRt;  // its size is the picture's size
    SpritePtr lastFotoSprite;     // the last picture
    int brushCounter = 0;         // pictures taken since the scene was loaded; numbers the files
    Ref<GameObject> flashCanvas;  // shown when a picture has been taken
    Ref<Image> finalImage;        // shows the last picture
    int bgId = 0;                 // the background shown
    Ref<GameObject> bgList;       // its children are the backgrounds, one shown

    // The local date and time as the device writes it by default:
    // MM/dd/yyyy HH:mm:ss, e.g. "12/18/2024 10:05:31".
    static std::string DateTimeText(const LocalDate& date);
    // "Rosalume-" + the date text with every "/" made "-" + "-" + the counter.
    static std::string PhotoFileName(const std::string& dateTimeText, int counter);

    // ---- lifecycle ----
    void OnEnable() override;

    // ---- operations (buttons) ----
    // Plays the shutter, makes a new texture of the picture's size and starts
    // CoSave.
    void Save();
    // Hides the background shown and shows the next one, back to the first
    // after the last.
    void NextBG();

    const MethodTable& Methods() const override;

private:
    // Frames the photo camera, waits for it to draw, reads the picture back,
    // saves it when the gallery may be written, shows it and the flash.
    Routine CoSave();

    void CheckStoragePermission();
    // The picture of screenshotRt in `picture`; false when it cannot be taken.
    bool ReadBack(Texture& picture);
    void ShowPicture(const TexturePtr& picture);
    void ShowFlash();
    // True when the reference is set; otherwise logs (once per field) that
    // `step` is skipped.
    bool Has(bool present, const char* field, const char* step);

    std::set<std::string> reported_;
};

}  // namespace rl

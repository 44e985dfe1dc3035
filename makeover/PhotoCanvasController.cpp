#include "makeover/PhotoCanvasController.h"

#include <fmt/format.h>

#include "platform/android/Permissions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/sdk/gallery/Gallery.h"
#include "shell/AudioManager.h"
#include "shell/SoundListGame.h"

namespace rl {

// ---------------------------------------------------------------- names

std::string PhotoCanvasController::DateTimeText(const LocalDate& d) {
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", d.month, d.day, d.year, d.hour, d.minute, d.second);
}

std::string PhotoCanvasController::PhotoFileName(const std::string& dateTimeText, int counter) {
    std::string date = dateTimeText;
    for (char& c : date)
        if (c == '/') c = '-';
    return "Rosalume-" + date + "-" + std::to_string(counter);
}

// ---------------------------------------------------------------- lifecycle

void PhotoCanvasController::OnEnable() { CheckStoragePermission(); }

// ---------------------------------------------------------------- operations

void PhotoCanvasController::Save() {
    AudioManager* audio = AudioManager::Instance.Get();
    SoundListGame* sounds = SoundListGame::Instance.Get();
    if (audio && sounds) audio->PlaySound(sounds->photoSound, 1);

    // A new texture for every picture: a routine still waiting to read its
    // picture keeps the one it was started with.
    if (Has(screenshotRt != nullptr, "screenshotRt", "taking the picture")) {
        texSave = Texture::Create(screenshotRt->width(), screenshotRt->height(), TextureFormat::RGB24);
        texSave->keepPixels = true;  // read back to be saved as a picture
    } else {
        texSave.reset();
    }
    // The plugin is asked before the capture, as on the phone; the answer
    // that counts is the one at save time.
    sdk::Gallery::CheckWritePermission();
    StartCoroutine(CoSave());
}

void PhotoCanvasController::NextBG() {
    GameObject* list = bgList.Get();
    const int count = list ? list->transform().childCount() : 0;
    if (count == 0) {
        if (reported_.insert("NextBG").second)
            Log::Error("PhotoCanvasController: {}; the background stays as it is",
                       list ? "bgList has no backgrounds" : "no bgList is set");
        return;
    }
    // A bgId the scene set out of range counts as the last one, so the next
    // press shows the first.
    if (bgId >= 0 && bgId < count) list->transform().GetChild(bgId).gameObject().SetActive(false);
    bgId = bgId >= 0 && bgId + 1 < count ? bgId + 1 : 0;
    list->transform().GetChild(bgId).gameObject().SetActive(true);
}

const MethodTable& PhotoCanvasController::Methods() const {
    static const auto table = MethodTable::Of<PhotoCanvasController>({
        {"Save", &PhotoCanvasController::Save},
        {"NextBG", &PhotoCanvasController::NextBG},
    });
    return table;
}

// ---------------------------------------------------------------- the capture

Routine PhotoCanvasController::CoSave() {
    // Taken before the first wait, while texSave is still this press's.
    TexturePtr picture = texSave;

    bool cameraReady = false, enabledForShot = false;
    if (Camera* foto = camFoto.Get(); Has(foto != nullptr, "camFoto", "taking the picture")) {
        if (Camera* view = camFinal.Get(); Has(view != nullptr, "camFinal", "framing the picture like the photo view")) {
            foto->orthographicSize = view->orthographicSize;
            foto->transform().SetPosition(view->transform().position());
        }
        // The photo camera may rest between pictures; it draws this frame.
        if (!foto->enabled()) {
            foto->SetEnabled(true);
            enabledForShot = true;
        }
        cameraReady = true;
    }
    co_await WaitForEndOfFrame();

    ++brushCounter;
    const int number = brushCounter;
    const LocalDate now = Clock::LocalNow();

    Camera* foto = camFoto.Get();
    if (enabledForShot && foto) foto->SetEnabled(false);
    const bool taken = cameraReady && foto && picture && ReadBack(*picture);
    if (taken) {
        if (sdk::Gallery::CheckWritePermission())
            sdk::Gallery::SaveImage(*picture, kAlbum, PhotoFileName(DateTimeText(now), number));
        else
            Log::Info("PhotoCanvasController: no gallery write permission; picture {} is shown, not saved", number);
        ShowPicture(picture);
    }
    ShowFlash();
    co_await NextFrame();
}

bool PhotoCanvasController::ReadBack(Texture& picture) {
    RenderTexture* rt = screenshotRt.get();
    if (!Has(rt != nullptr, "screenshotRt", "reading the picture back")) return false;
    RenderTexture::SetActive(rt);
    picture.ReadPixels({0, 0, static_cast<float>(rt->width()), static_cast<float>(rt->height())}, 0, 0);
    picture.Apply();
    RenderTexture::SetActive(nullptr);
    return true;
}

void PhotoCanvasController::ShowPicture(const TexturePtr& picture) {
    lastFotoSprite = Sprite::Create(picture, {0.5f, 0.5f}, 100);
    lastFotoSprite->name = "Last photo";
    if (Image* image = finalImage.Get(); Has(image != nullptr, "finalImage", "showing the picture"))
        image->sprite = lastFotoSprite;
}

void PhotoCanvasController::ShowFlash() {
    GameObject* flash = flashCanvas.Get();
    if (!Has(flash != nullptr, "flashCanvas", "the flash")) return;
    // Shown again from the start when a second picture comes before the
    // first flash has gone.
    if (flash->activeSelf()) flash->SetActive(false);
    flash->SetActive(true);
}

// ---------------------------------------------------------------- permission

void PhotoCanvasController::CheckStoragePermission() {
    if (android::Permissions::IsGranted(kStoragePermission)) {
        Log::Info("El usuario a dado permisos de almacenamiento. No pedir permisos.");
        return;
    }
    android::Permissions::Request(kStoragePermission);
    // The answer is not waited for: it shows when a picture is saved.
    (void)sdk::Gallery::RequestWritePermission();
    Log::Info("El usuario no a dado permisos de almacenamiento. Pedir permisos de almacenamiento al usuario.");
}

// ---------------------------------------------------------------- guard

bool PhotoCanvasController::Has(bool present, const char* field, const char* step) {
    if (present) return true;
    if (reported_.insert(field).second)
        Log::Error("PhotoCanvasController on '{}': no {} is set; {} is skipped", gameObject().name(), field, step);
    return false;
}

}  // namespace rl

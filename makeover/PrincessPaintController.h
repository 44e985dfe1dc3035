#pragma once
// PrincessPaintController: finger painting of eye shadow, mascara, face
// makeup, lipstick and nail polish, and the chosen princess's look when the
// dressing room starts.
//
// While the finger is down a chain of stroke pieces (round caps and
// stretched bars, each a sprite mask) follows it and reveals the feature's
// colour layer at once. At the lift the bake reads the feature's paint
// camera back into a texture, hands the new sprite to the feature's paint
// renderer and accumulated mask, and destroys the pieces, so only the
// current stroke ever exists as objects. Face makeup lays a trail instead of
// masks; nails share one paint camera and keep one texture per nail.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace rl {

class AudioSource;

class PrincessPaintController : public Component {
public:
    enum class BrushStatus { EyeMakeUp = 0, RimelMakeUp = 1, FaceMakeUp = 2, LipsMakeUp = 3, NailsMakeUp = 4, None = 5 };
    static constexpr int kNails = 5;
    // A baked sprite has the texels a unit that its paint camera puts into
    // the texture (height / (2 x orthographic size)), so it covers exactly
    // the camera's view; this is the fallback when the camera is missing
    // (a 512-texel texture over a 50-unit view).
    static constexpr float kBakePixelsPerUnit = 10.24f;

    // ---- brush and stroke state ----
    BrushStatus brushStatus = BrushStatus::EyeMakeUp;
    Ref<GameObject> brushTransform;  // the brush object in use
    Ref<GameObject> particlesT;      // this stroke's particle effect
    float brushRadius = 1;
    Vec2 offsetMP{};
    Ref<GameObject> instMaskDot, instMaskSquare, instMaskDotEnd;  // start cap (or trail), bar, end cap
    bool firstPress = false;
    float lastAngle = 0;
    Ref<AudioSource> aS;

    // ---- per feature ----
    Ref<GameObject> brushEyes, brushRimel, brushFace, brushLips, brushNails;
    Vec2 offsetEyes{}, offsetRimel{}, offsetFace{}, offsetLips{}, brushOffestNails{};
    float brushRadiusEyes = 1, brushRadiusRimel = 1, brushRadiusFace = 1, brushRadiusLips = 1, brushNailsLips = 1;
    RenderTexturePtr rtEyes, rtRimel, rtFace, rtLips, rtNails;
    Ref<SpriteRenderer> renderEyes, renderRimel, renderFace, rederFaceVisible, renderLips;
    std::vector<Ref<SpriteRenderer>> renderNails;
    Ref<SpriteMask> renderMaskEyes, renderMaskRimel, renderMaskLips;
    std::vector<Ref<SpriteMask>> renderMaskNails;
    Prefab particleEyes, particleRimel, particleFace, particleLips, particleNails;

    // Stroke pieces: parents and templates (cap, bar).
    Ref<GameObject> maskEyeMakeupPoint, maskRimelPoint, maskLipsPoint, maskNailsPoint, maskMakeupPoint;
    std::vector<Prefab> maskEyePair, maskRimelPair, maskLipsPair;
    std::vector<Prefab> maskNailsDot, maskNailsSquare;  // one per nail
    std::vector<Prefab> trailMakeUps;                   // one per face makeup
    int makeUpId = -1;  // -1: none chosen yet

    Ref<Camera> mainOrtho, mainOrthoNails;

    // Read-back textures, made once at start-up at the size of rtEyes.
    TexturePtr texEyes, texLashes, texLips, texFace;
    std::vector<TexturePtr> texNails;

    // ---- princess set-up ----
    Ref<GameObject> bodyZone, eye1Zone, eye2Zone, eyebrowZone, lipsZone, makeUpEyesZone, eyelashesZone, earringZone,
        hairZone, crownsZone, bagZone, necklaceZone, shoesZone, dressZone, lipstickList;
    Ref<SpriteRenderer> facemakeupCoverSR, handskinSR;
    std::vector<SpritePtr> faceMakeUpCover, handskins;  // one per skin tone
    // Draw a skin tone's sprite the list holds none for, when that tone is
    // chosen (a run shows one tone; the others need never be drawn).
    std::function<SpritePtr(int skin)> drawFaceMakeUpCover, drawHandskin;
    std::vector<Ref<GameObject>> facesPost;             // shown while the face brush is armed

    // ---- nails ----
    int activeNailId = -1;
    int activeNailType = 0;
    Ref<GameObject> body, hand;

    // ---- lifecycle ----
    void Start() override;
    PrincessPaintController() { UseUpdate(); }
    void Update() override;
    // A stroke's looping sound stops with the controller (a scene left, or
    // the dressing room switched off, mid-stroke).
    void OnDisable() override;
    const MethodTable& Methods() const override;

    // ---- operations ----
    void SetUpBrush(BrushStatus brush, int i);
    void CleanEyeMasks();
    void CleanLashesMasks();
    void CleanLipsMasks();
    void CleanFaceMasks();
    void Clean();
    Routine CoClean();

    void SetUpEyeMakeUpDrag();
    void SetUpEyeLashesDrag();
    void SetUpLipsDrag();
    void SetUpNailsDrag();
    void SetUpFaceMakeUpDrag();
    void ClearEyeMakeUp();
    void ClearFaceMakeUp();
    void ClearLipsMake();

    void ChangeToNails();
    void ChangeToBody();
    void TouchNewNail(int idNail, int prevNailBrushActive, GameObject* t);

    // The finger in world units (z 0), read once per frame.
    Vec2 FingerWorld() const;

private:
    struct StrokeKit {
        GameObject* point = nullptr;
        const Prefab* cap = nullptr;
        const Prefab* bar = nullptr;
    };
    StrokeKit KitFor(BrushStatus status) const;
    float StartThreshold() const;

    void LoadPrincess();
    // The lift's steps: particle let go, brush hidden, sound stopped, bake.
    void EndStroke();
    void StartStroke(const StrokeKit& kit, const char* what);
    void ForgetStrokePieces();
    void ExtendStroke(Vec2 q);
    // Lays the bar and end cap from `start` to q; returns the length L. The
    // bar turns by `degrees` (the angle measured from `start`, unless given).
    float PlaceSegment(GameObject& start, Vec2 q, float degrees);
    void ArmBrush(GameObject* brush, Vec2 offset, float radius);
    void ShowPaintRenderers(bool eyes, bool face, bool lips);
    void ShowFacesPost(bool on);
    void UseFaceCamera(const RenderTexturePtr& target);
    void HideBrush();
    void ShowBrushChildren(bool on);
    void SpawnParticle();
    const Prefab* ParticleFor(BrushStatus status) const;
    void Bake(const RenderTexturePtr& rt, const TexturePtr& tex, SpriteRenderer* renderer, SpriteMask* mask,
              SpriteRenderer* secondRenderer);
    void BakeNails();
    float BakePixelsPerUnit(const Camera* camera, const char* cameraName, const Texture& tex);
    bool NailIndexValid(int id) const { return id >= 0 && id < static_cast<int>(texNails.size()); }
    // Missing scene data is reported once per kind and brush, not per stroke.
    enum class Missing { StrokeKit, Trail, BakeTarget, PaintCamera, NoMakeUp };
    bool WarnOnce(Missing what, BrushStatus status);
    static void DestroyChildren(GameObject* parent);
    static void ShowOnlyChild(GameObject* slot, int index);

    bool cambiaMascaraNail = false;
    bool cambaiTipoNailBrush = false;
    int prevNailId = -1;
    Ref<GameObject> prevNailTransform;
    bool stroking_ = false;      // a stroke is under way (finger down with a brush armed)
    bool waitForPress_ = false;  // the photo mode cut the stroke; held frames paint nothing
    uint64_t nailsReadFrame_ = ~uint64_t{0};  // the frame whose nail picture was last read back
    uint64_t warned_ = 0;
};

const char* ToString(PrincessPaintController::BrushStatus s);

}  // namespace rl

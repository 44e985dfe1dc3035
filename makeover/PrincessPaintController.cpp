/*
 * Paints makeup with the pointer and bakes it into sprites. SetUpBrush arms a brush and its paint
 * camera, and Update turns the pointer into pieces laid under that brush's mask point. A lift
 * calls EndStroke, whose CoClean waits for the end of the frame, reads the brush's render texture
 * into a texture, hands it to the renderers and masks as a sprite, and destroys the pieces. Nail
 * changes take the same road: TouchNewNail leaves flags that BakeNails acts on after baking the
 * old nail. The methods share brushStatus, which must name the brush whose paint is to be baked.
 */
#include "makeover/PrincessPaintController.h"

#include <cmath>

#include "makeover/MakeoverLinks.h"
#include "makeover/ScrollRectMoveController.h"
#include "makeover/VestidorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace rl {

namespace {
using BS = PrincessPaintController::BrushStatus;

constexpr float kRadToDeg = 57.29578f;  // the stroke's angles are kept in degrees
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// Unset references are passed over, so a scene may leave slots empty. The object form switches the
// whole object, the renderer form only its drawing.
void SetShown(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
void SetShown(const Ref<SpriteRenderer>& r, bool on) {
    if (r) r->SetEnabled(on);
}
}  // namespace

const char* ToString(PrincessPaintController::BrushStatus s) {
    switch (s) {
        case BS::EyeMakeUp: return "EyeMakeUp";
        case BS::RimelMakeUp: return "RimelMakeUp";
        case BS::FaceMakeUp: return "FaceMakeUp";
        case BS::LipsMakeUp: return "LipsMakeUp";
        case BS::NailsMakeUp: return "NailsMakeUp";
        case BS::None: return "None";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

const MethodTable& PrincessPaintController::Methods() const {
    // Built on the first call and shared by all instances.
    static const auto table = MethodTable::Of<PrincessPaintController>({
        {"Clean", &PrincessPaintController::Clean},
        {"CleanEyeMasks", &PrincessPaintController::CleanEyeMasks},
        {"CleanLashesMasks", &PrincessPaintController::CleanLashesMasks},
        {"CleanLipsMasks", &PrincessPaintController::CleanLipsMasks},
        {"CleanFaceMasks", &PrincessPaintController::CleanFaceMasks},
        {"ChangeToNails", &PrincessPaintController::ChangeToNails},
        {"ChangeToBody", &PrincessPaintController::ChangeToBody},
    });
    return table;
}

// ---------------------------------------------------------------- start-up

void PrincessPaintController::Start() {
    MakeoverLinks::ShowBanner();
    Log::Info("SHOW BANNER!!!!!!!!!!!!");

    if (!rtEyes) {
        Log::Error("PrincessPaintController: rtEyes is not set; strokes are drawn but never baked");
    } else {
        // The size of rtEyes is used for every read-back texture, whichever brush it serves.
        // Without rtEyes none is made, and Bake then stops at its test for a missing texture.
        const int w = rtEyes->width(), h = rtEyes->height();
        for (const RenderTexturePtr* rt : {&rtRimel, &rtFace, &rtLips, &rtNails})
            if (*rt && ((*rt)->width() != w || (*rt)->height() != h))
                Log::Warning("PrincessPaintController: paint render textures differ in size ({}x{} against {}x{}); "
                             "its bakes read only the part both have",
                             (*rt)->width(), (*rt)->height(), w, h);
        texEyes = Texture::Create(w, h, TextureFormat::RGBA32);
        texLashes = Texture::Create(w, h, TextureFormat::RGBA32);
        texLips = Texture::Create(w, h, TextureFormat::RGBA32);
        // RGB24 has no alpha, so the baked face is an opaque picture, while the other layers keep
        // their transparency.
        texFace = Texture::Create(w, h, TextureFormat::RGB24);
        // One texture per nail, indexed by the nail's id, so baking one nail does not overwrite
        // the paint of another.
        for (int n = 0; n < kNails; ++n) texNails.push_back(Texture::Create(w, h, TextureFormat::RGBA32));
    }

    LoadPrincess();
}

void PrincessPaintController::LoadPrincess() {
    auto look = MakeoverLinks::Princess();
    // Without a game manager there is no chosen look, and the scene stays as it was set up.
    if (!look) return;
    if (bodyZone)
        for (auto& child : bodyZone->children()) child->SetActive(false);
    auto showChild = [](const Ref<GameObject>& slot, int index) {
        if (!slot) return;
        if (index < 0 || index >= static_cast<int>(slot->children().size())) {
            Log::Warning("PrincessPaintController: {} has no child {}", slot->name(), index);
            return;
        }
        slot->children()[index]->SetActive(true);
    };
    showChild(bodyZone, look->skin);
    showChild(eye1Zone, look->eyes);
    showChild(eye2Zone, look->eyes);
    showChild(eyebrowZone, look->brows);
    showChild(hairZone, look->hair);
    showChild(dressZone, look->dress);
    // A skin the list has no sprite for keeps the scene's sprite: a blank
    // cover would also blacken the face makeup baked over it.
    auto showSkin = [skin = look->skin](SpriteRenderer* renderer, const char* rendererName,
                                        std::vector<SpritePtr>& list, const std::function<SpritePtr(int)>& draw,
                                        const char* listName) {
        if (!renderer) return;
        // An empty place in the list is filled by the draw function on first need and kept there
        // for later. The list must already be long enough, since its size is what bounds the skin.
        if (draw && skin >= 0 && skin < static_cast<int>(list.size()) && !list[skin]) list[skin] = draw(skin);
        if (skin < 0 || skin >= static_cast<int>(list.size()) || !list[skin]) {
            Log::Warning("PrincessPaintController: {} has no sprite for skin {} ({} in the list); {} keeps its sprite",
                         listName, skin, list.size(), rendererName);
            return;
        }
        renderer->sprite = list[skin];
    };
    showSkin(facemakeupCoverSR.Get(), "facemakeupCoverSR", faceMakeUpCover, drawFaceMakeUpCover, "faceMakeUpCover");
    showSkin(handskinSR.Get(), "handskinSR", handskins, drawHandskin, "handskins");
}

// ---------------------------------------------------------------- each frame

void PrincessPaintController::Update() {
    // The order of the tests matters: photo mode first, then the wait for a new press, then the
    // absence of a brush. Past them, a press sets up pieces, a hold extends them and a lift ends
    // the stroke, so a tap that goes down and up within one frame passes through both set-up and
    // EndStroke.
    const PointerState p = MakeoverLinks::Pointer();
    if (VestidorController::cameraOpen) {
        // Opening the photo mode ends the stroke as a lift would, so its
        // paint is kept and nothing keeps sounding or following the finger.
        // A finger still down when it closes paints again only after a new
        // press, not from where the stroke was cut.
        if (stroking_) EndStroke();
        // True only if a finger is down now. It is renewed on each frame of photo mode, so a
        // finger lifted before the mode closes leaves no wait behind.
        waitForPress_ = p.held;
        HideBrush();
        return;
    }
    if (waitForPress_) {
        if (!p.down) {
            // A lift ends the wait, but this frame still paints nothing. A new press skips this
            // block, clears the wait below and starts its stroke in the same frame.
            if (!p.held) waitForPress_ = false;
            HideBrush();
            return;
        }
        waitForPress_ = false;
    }
    if (brushStatus == BS::None) {
        HideBrush();
        return;
    }

    const Vec2 finger = FingerWorld();
    // The brush object sits at the finger itself; the paint is laid at this shifted point.
    const Vec2 q = finger + offsetMP;
    // `held` is also true in the frame of the press, when the pieces have just been placed, so
    // that frame is left out.
    const bool later = p.held && !p.down;

    switch (brushStatus) {
        case BS::EyeMakeUp:
        case BS::RimelMakeUp:
        case BS::LipsMakeUp:
            if (p.down) {
                if (brushStatus == BS::EyeMakeUp) SetUpEyeMakeUpDrag();
                else if (brushStatus == BS::RimelMakeUp) SetUpEyeLashesDrag();
                else SetUpLipsDrag();
            } else if (later) {
                ExtendStroke(q);
            }
            break;
        case BS::FaceMakeUp:
            // Face makeup has no segments: instMaskDot holds the whole trail object, and moving it
            // along is enough, because the trail stamps its own path.
            if (p.down) SetUpFaceMakeUpDrag();
            else if (later && instMaskDot) instMaskDot->transform().SetPosition({q.x, q.y, 0});
            break;
        case BS::NailsMakeUp:
            // With no nail active (-1) a press sets up nothing here. The first stroke on a newly
            // touched nail is begun by BakeNails, once it has made that nail active.
            if (p.down && activeNailId != -1) {
                SetUpNailsDrag();
            } else if (p.held) {
                // A nail change may have destroyed the pieces this step uses.
                const bool piecesExist = firstPress ? bool(instMaskSquare) : bool(instMaskDot);
                if (piecesExist) ExtendStroke(q);
            }
            break;
        case BS::None:
            break;
    }

    if (p.down) {
        // A stroke whose lift never came (the touch was taken away) still
        // holds its loop: it stops before the new one starts, or it would
        // play on with nothing left to stop it.
        if (stroking_ && aS) MakeoverLinks::StopSound(aS.Get());
        aS.Reset(MakeoverLinks::PlayPaintLoop());
        SpawnParticle();
        // Set even when no pieces could be made, because the loop is sounding all the same and
        // OnDisable and photo mode go by this flag to stop it.
        stroking_ = true;
    }
    if (p.held && brushTransform) {
        // While OnScroll is set the brush is hidden but goes on following the finger, so it
        // reappears in the right place.
        brushTransform->SetActive(!ScrollRectMoveController::OnScroll);
        brushTransform->transform().SetPosition({finger.x, finger.y, 0});
        ShowBrushChildren(true);
    }
    // Last, so that the brush shown just above is hidden again and a tap of one frame has its
    // pieces before its bake is started.
    if (p.up) EndStroke();
}

void PrincessPaintController::OnDisable() {
    // Only silences a running stroke. Unlike EndStroke it starts no bake.
    if (stroking_ && aS) MakeoverLinks::StopSound(aS.Get());
    aS.Reset();  // stopped: nothing is left to stop later
}

// Called for a lift and when photo mode cuts a stroke. The mask pieces are left in place on
// purpose: CoClean needs them drawn once more and destroys them after reading the picture.
void PrincessPaintController::EndStroke() {
    // The particle stays where it is and fades out by itself.
    if (particlesT) particlesT->transform().SetParent(nullptr, true);
    // Must follow the detaching above: a child of an inactive object is inactive too, so the
    // particle would vanish with the brush instead of fading.
    if (brushTransform) brushTransform->SetActive(false);
    if (aS) MakeoverLinks::StopSound(aS.Get());
    ShowBrushChildren(false);
    firstPress = false;
    stroking_ = false;
    StartCoroutine(CoClean());
}

Vec2 PrincessPaintController::FingerWorld() const {
    // Read afresh rather than passed in, because strokes are also started outside Update, by
    // SetUpBrush and BakeNails.
    const PointerState p = MakeoverLinks::Pointer();
    Camera* cam = Camera::main();
    // Without a main camera the screen pixels are used as if they were world units.
    if (!cam) return p.screen;
    Vec3 w = cam->ScreenToWorldPoint({p.screen.x, p.screen.y, 0});
    return {w.x, w.y};
}

void PrincessPaintController::HideBrush() {
    if (!brushTransform) return;
    ShowBrushChildren(false);
    brushTransform->SetActive(false);
}

void PrincessPaintController::ShowBrushChildren(bool on) {
    if (!brushTransform) return;
    for (auto& child : brushTransform->children()) child->SetActive(on);
}

const Prefab* PrincessPaintController::ParticleFor(BrushStatus status) const {
    switch (status) {
        case BS::EyeMakeUp: return &particleEyes;
        case BS::RimelMakeUp: return &particleRimel;
        case BS::FaceMakeUp: return &particleFace;
        case BS::LipsMakeUp: return &particleLips;
        case BS::NailsMakeUp: return &particleNails;
        case BS::None: return nullptr;
    }
    return nullptr;
}

void PrincessPaintController::SpawnParticle() {
    const Prefab* t = ParticleFor(brushStatus);
    // No prefab for this brush, or no brush object to carry it, means no particle; the stroke
    // itself goes on.
    if (!t || !*t || !brushTransform) return;
    // Parented to the brush so that it follows the finger. Once EndStroke detaches it,
    // DestroyBrushPartPf sees the missing parent and removes it.
    particlesT.Reset(Instantiate(*t, &brushTransform->transform()));
}

// ---------------------------------------------------------------- arming

void PrincessPaintController::ArmBrush(GameObject* brush, Vec2 offset, float radius) {
    // The brush may be null: the users of brushTransform test it, so strokes still work without a
    // visible brush.
    brushTransform.Reset(brush);
    offsetMP = offset;
    brushRadius = radius;
}

void PrincessPaintController::ShowPaintRenderers(bool eyes, bool face, bool lips) {
    SetShown(renderEyes, eyes);
    SetShown(renderFace, face);
    SetShown(renderLips, lips);
}

void PrincessPaintController::ShowFacesPost(bool on) {
    for (auto& g : facesPost) SetShown(g, on);
}

void PrincessPaintController::UseFaceCamera(const RenderTexturePtr& target) {
    // The two paint cameras are never left enabled together. This one serves eyes, lashes, face
    // and lips, and is pointed at the render texture of whichever is armed.
    if (mainOrtho) {
        mainOrtho->SetEnabled(true);
        mainOrtho->targetTexture = target;
    }
    if (mainOrthoNails) mainOrthoNails->SetEnabled(false);
}

// Arms a brush with its camera, offset, radius and renderers. The eye, lash, face and lip cases
// also set up a stroke at once, for a brush that arrives under a finger already down; nails wait
// until one is touched. `i` is read only for nails, as the polish type.
void PrincessPaintController::SetUpBrush(BrushStatus brush, int i) {
    brushStatus = brush;
    // Armed with the finger down (dragged out of a tray), the same gesture
    // goes on painting with the new brush.
    stroking_ = brush != BS::None && MakeoverLinks::Pointer().held;
    // A wait left over from photo mode would otherwise block the very gesture that armed this
    // brush.
    waitForPress_ = false;
    // Gives the brush a fixed place before showing it; Update then moves it to the finger while
    // one is held.
    auto park = [](const Ref<GameObject>& b, Vec3 at) {
        if (!b) return;
        b->transform().SetPosition(at);
        b->SetActive(true);
    };
    switch (brush) {
        case BS::EyeMakeUp:
            UseFaceCamera(rtEyes);
            park(brushEyes, {-11, 162, 0});
            ArmBrush(brushEyes.Get(), offsetEyes, brushRadiusEyes);
            ShowPaintRenderers(true, false, false);
            ShowFacesPost(false);
            // Before the set-up, never after it: both work under the same mask point, and clearing
            // last would destroy the pieces just made. The face and lip cases keep the same order.
            ClearEyeMakeUp();
            SetUpEyeMakeUpDrag();
            break;
        case BS::RimelMakeUp:
            UseFaceCamera(rtRimel);
            park(brushRimel, {-11, 162, 0});
            ArmBrush(brushRimel.Get(), offsetRimel, brushRadiusRimel);
            ShowPaintRenderers(false, false, false);
            SetShown(renderRimel, true);
            ShowFacesPost(false);
            ClearEyeMakeUp();
            SetUpEyeLashesDrag();
            break;
        case BS::FaceMakeUp:
            UseFaceCamera(rtFace);
            park(brushFace, {-11, 152, 0});
            ArmBrush(brushFace.Get(), offsetFace, brushRadiusFace);
            ShowPaintRenderers(false, true, false);
            ShowFacesPost(true);
            ClearFaceMakeUp();
            SetUpFaceMakeUpDrag();
            break;
        case BS::LipsMakeUp:
            ClearLipsMake();
            UseFaceCamera(rtLips);
            park(brushLips, {9, 145, 0});
            ArmBrush(brushLips.Get(), offsetLips, brushRadiusLips);
            ShowPaintRenderers(false, false, true);
            ShowFacesPost(false);
            SetUpLipsDrag();
            break;
        case BS::NailsMakeUp:
            if (mainOrtho) mainOrtho->SetEnabled(false);
            if (mainOrthoNails) {
                mainOrthoNails->SetEnabled(true);
                mainOrthoNails->targetTexture = rtNails;
            }
            ArmBrush(brushNails.Get(), brushOffestNails, brushNailsLips);
            // Only the type is noted here. A nail takes on the new polish when it is touched and
            // TouchNewNail finds that its type differs from this one.
            activeNailType = i;
            ShowPaintRenderers(false, false, false);
            break;
        case BS::None:
            // Still the brush armed before, which is the one to put away. The reference is kept,
            // so HideBrush goes on acting on that brush.
            if (brushTransform) {
                brushTransform->SetActive(false);
                brushTransform->transform().SetPosition({0, 20, 0});
            }
            ShowPaintRenderers(false, false, false);
            for (auto& r : renderNails) SetShown(r, false);
            ShowFacesPost(false);
            if (mainOrtho) mainOrtho->SetEnabled(true);
            if (mainOrthoNails) mainOrthoNails->SetEnabled(false);
            break;
    }
}

// ---------------------------------------------------------------- strokes

PrincessPaintController::StrokeKit PrincessPaintController::KitFor(BrushStatus status) const {
    // A template pair holds the round cap first and the bar second. A shorter list leaves both
    // pointers null, and StartStroke then refuses the stroke with a warning.
    auto pair = [](const Ref<GameObject>& point, const std::vector<Prefab>& list) {
        StrokeKit k;
        k.point = point.Get();
        if (list.size() >= 2) {
            // Points into the member list, so a kit is for immediate use and must not be kept
            // across a change of that list.
            k.cap = &list[0];
            k.bar = &list[1];
        }
        return k;
    };
    switch (status) {
        case BS::EyeMakeUp: return pair(maskEyeMakeupPoint, maskEyePair);
        case BS::RimelMakeUp: return pair(maskRimelPoint, maskRimelPair);
        case BS::LipsMakeUp: return pair(maskLipsPoint, maskLipsPair);
        case BS::NailsMakeUp: {
            StrokeKit k;
            k.point = maskNailsPoint.Get();
            // Each nail has a cap and a bar of its own, so the id must lie within both lists; -1
            // yields a kit without templates.
            if (activeNailId >= 0 && activeNailId < static_cast<int>(maskNailsDot.size()) &&
                activeNailId < static_cast<int>(maskNailsSquare.size())) {
                k.cap = &maskNailsDot[activeNailId];
                k.bar = &maskNailsSquare[activeNailId];
            }
            return k;
        }
        case BS::FaceMakeUp:
        case BS::None: return {};
    }
    return {};
}

float PrincessPaintController::StartThreshold() const {
    // The length a segment must exceed before its direction counts as settled (see ExtendStroke):
    // a fixed 1 world unit for lashes and nails, the brush's radius for the others.
    return (brushStatus == BS::RimelMakeUp || brushStatus == BS::NailsMakeUp) ? 1.0f : brushRadius;
}

void PrincessPaintController::StartStroke(const StrokeKit& kit, const char* what) {
    // Two kinds of absence are tested: no pointer when the list was too short, and an empty prefab
    // in a list that was long enough.
    if (!kit.point || !kit.cap || !kit.bar || !*kit.cap || !*kit.bar) {
        ForgetStrokePieces();
        if (WarnOnce(Missing::StrokeKit, brushStatus))
            Log::Warning("PrincessPaintController: {} has no mask point or templates; no stroke", what);
        return;
    }
    // A segment is two round caps with a bar stretched between them. All are children of the mask
    // point, so one DestroyChildren wipes every segment of the stroke.
    Transform* parent = &kit.point->transform();
    GameObject* start = Instantiate(*kit.cap, parent);
    GameObject* bar = Instantiate(*kit.bar, parent);
    GameObject* end = Instantiate(*kit.cap, parent);
    start->SetName("start");
    bar->SetName("[]");
    end->SetName("end");
    // Pieces held until now are only let go of, not destroyed; they stay under the mask point and
    // are still drawn until a bake clears it.
    instMaskDot.Reset(start);
    instMaskSquare.Reset(bar);
    instMaskDotEnd.Reset(end);

    const Vec2 q = FingerWorld() + offsetMP;
    start->transform().SetPosition({q.x, q.y, 0});
    // A segment of no length: a tap shows (and bakes) a round dot of the
    // brush, not the bar template at its own size.
    PlaceSegment(*start, q, 0);
    // Marks a segment whose direction is still free to turn.
    firstPress = true;
}

void PrincessPaintController::ForgetStrokePieces() {
    // A stroke that could not start must not move the pieces another
    // feature's stroke left behind.
    instMaskDot.Reset(nullptr);
    instMaskSquare.Reset(nullptr);
    instMaskDotEnd.Reset(nullptr);
}

void PrincessPaintController::SetUpEyeMakeUpDrag() { StartStroke(KitFor(BS::EyeMakeUp), "eye shadow"); }
void PrincessPaintController::SetUpEyeLashesDrag() { StartStroke(KitFor(BS::RimelMakeUp), "mascara"); }
void PrincessPaintController::SetUpLipsDrag() { StartStroke(KitFor(BS::LipsMakeUp), "lipstick"); }
void PrincessPaintController::SetUpNailsDrag() { StartStroke(KitFor(BS::NailsMakeUp), "nail polish"); }

void PrincessPaintController::SetUpFaceMakeUpDrag() {
    if (makeUpId == -1) {
        // Nothing chosen yet: the dressing room starts so.
        ForgetStrokePieces();
        if (WarnOnce(Missing::NoMakeUp, BS::FaceMakeUp))
            Log::Warning("PrincessPaintController: face makeup armed with none chosen (makeUpId -1); nothing is painted");
        return;
    }
    // With three trails the ids 0 to 2 pass; 3 or -2 ends here, while -1 was handled above as
    // nothing chosen.
    if (!maskMakeupPoint || makeUpId < 0 || makeUpId >= static_cast<int>(trailMakeUps.size()) ||
        !trailMakeUps[makeUpId]) {
        ForgetStrokePieces();
        if (WarnOnce(Missing::Trail, BS::FaceMakeUp))
            Log::Warning("PrincessPaintController: no face makeup trail {}; no stroke", makeUpId);
        return;
    }
    GameObject* trail = Instantiate(trailMakeUps[makeUpId], &maskMakeupPoint->transform());
    instMaskDot.Reset(trail);
    const Vec2 q = FingerWorld() + offsetMP;
    trail->transform().SetPosition({q.x, q.y, 0});
    firstPress = true;
}

float PrincessPaintController::PlaceSegment(GameObject& start, Vec2 q, float degrees) {
    // The bar and the end cap must exist: callers either test them or have just made them.
    GameObject& bar = *instMaskSquare;
    GameObject& end = *instMaskDotEnd;
    const Vec3 s = start.transform().position();
    bar.transform().SetPosition({(s.x + q.x) * 0.5f, (s.y + q.y) * 0.5f, s.z * 0.5f});
    end.transform().SetPosition({q.x, q.y, 0});
    const float length = Distance(s, end.transform().position());
    const float r = brushRadius;
    // Worked example: from (0, 0) to (4, 0) with radius 0.5, the bar is centred on (2, 0) and
    // scaled to 2 by 0.5, which spans the gap if its template is two units wide. With length 0 the
    // bar has no width and only the caps show.
    bar.transform().SetLocalScale({length * 0.5f, r, 1});
    start.transform().SetLocalScale({r, r, 0});
    end.transform().SetLocalScale({r, r, 0});
    // The transform turns in degrees; the angle goes there by way of radians
    // as the brush has always computed it.
    const float radians = degrees * kDegToRad;
    bar.transform().SetRotation(radians * kRad2Deg);
    return length;
}

void PrincessPaintController::ExtendStroke(Vec2 q) {
    if (!instMaskDot || !instMaskSquare || !instMaskDotEnd) return;  // pieces baked away mid-stroke
    GameObject& start = *instMaskDot;
    const Vec3 s = start.transform().position();
    // Ranges from -180 to 180; a pointer exactly on the start gives 0.
    const float a = std::atan2(q.y - s.y, q.x - s.x) * kRadToDeg;

    // A short segment swings freely with the finger, because its angle jumps at the slightest
    // move. With a threshold of 1, a length of 0.8 leaves the direction open, while 1.2 fixes it
    // in lastAngle.
    if (firstPress) {
        const float length = PlaceSegment(start, q, a);
        if (length > StartThreshold()) {
            lastAngle = a;
            firstPress = false;
        }
        return;
    }
    // Compared as whole degrees, cut toward zero: 30.2 and 30.9 are the same direction, 31.1 is a
    // new one. lastAngle is not updated here, so a slow bend is measured from the angle the
    // segment settled on and still breaks it in time.
    if (static_cast<int>(a) == static_cast<int>(lastAngle)) {
        PlaceSegment(start, q, a);
        return;
    }

    // The direction turned by a whole degree: the end cap starts a new segment.
    if (brushStatus == BS::RimelMakeUp || brushStatus == BS::LipsMakeUp) Log::Info("{}!={}", lastAngle, a);
    // Sharing this cap between the two segments makes the joint round and leaves no gap. The old
    // start cap and bar stay where they are and are no longer moved, only baked.
    GameObject* newStart = instMaskDotEnd.Get();
    newStart->SetName("EndStart");
    instMaskDot.Reset(newStart);
    firstPress = true;
    const StrokeKit kit = KitFor(brushStatus);
    if (!kit.point || !kit.cap || !kit.bar || !*kit.cap || !*kit.bar) return;
    GameObject* end = Instantiate(*kit.cap, &kit.point->transform());
    GameObject* bar = Instantiate(*kit.bar, &kit.point->transform());
    end->SetName("end");
    bar->SetName("[]");
    instMaskDotEnd.Reset(end);
    instMaskSquare.Reset(bar);
    // `a` was measured from the old start; the next call measures again from the new one and may
    // turn this segment freely, since firstPress is set.
    PlaceSegment(*newStart, q, a);
}

bool PrincessPaintController::WarnOnce(Missing what, BrushStatus status) {
    // One bit for each pair of reason and brush: a reason of value 2 with a brush of value 3 uses
    // bit 19. Both values must stay below 8, or pairs would share bits or the shift would leave
    // the 64 bits.
    const uint64_t bit = uint64_t{1} << (static_cast<unsigned>(what) * 8 + static_cast<unsigned>(status));
    if (warned_ & bit) return false;
    warned_ |= bit;
    return true;
}

// Empties a mask point of every stroke under it, not just the current one. References such as
// instMaskDot can lose their object this way, which is why Update and ExtendStroke test them
// first.
void PrincessPaintController::DestroyChildren(GameObject* parent) {
    if (!parent) return;
    for (auto& child : parent->children()) Destroy(child.get());
}

void PrincessPaintController::ClearEyeMakeUp() { DestroyChildren(maskEyeMakeupPoint.Get()); }
void PrincessPaintController::ClearFaceMakeUp() { DestroyChildren(maskMakeupPoint.Get()); }
void PrincessPaintController::ClearLipsMake() { DestroyChildren(maskLipsPoint.Get()); }

// ---------------------------------------------------------------- bake

void PrincessPaintController::Clean() { StartCoroutine(CoClean()); }

// Example: an orthographicSize of 5 shows 10 units of height, so a texture 1000 pixels high gives
// 100 pixels a unit and the baked paint lies exactly over the strokes it came from.
float PrincessPaintController::BakePixelsPerUnit(const Camera* camera, const char* cameraName,
                                                 const Texture& tex) {
    // The texture holds exactly the paint camera's view, so the sprite made
    // of it has as many texels a unit as the camera puts pixels in it.
    if (camera && camera->orthographicSize > 0) return tex.height() / (2 * camera->orthographicSize);
    if (WarnOnce(Missing::PaintCamera, brushStatus))
        Log::Warning("PrincessPaintController: {} bake has no paint camera ({} {}); baked at {} pixels a unit",
                     ToString(brushStatus), cameraName, camera ? "has no view" : "is not set", kBakePixelsPerUnit);
    return kBakePixelsPerUnit;
}

void PrincessPaintController::Bake(const RenderTexturePtr& rt, const TexturePtr& tex, SpriteRenderer* renderer,
                                   SpriteMask* mask, SpriteRenderer* secondRenderer) {
    if (!rt || !tex) {
        if (WarnOnce(Missing::BakeTarget, brushStatus))
            Log::Warning("PrincessPaintController: {} bake skipped (no render texture or read-back texture)",
                         ToString(brushStatus));
        return;
    }
    // ReadPixels takes its pixels from the active render texture, so this must come first; it is
    // released again right after the copy.
    RenderTexture::SetActive(rt.get());
    // The area is the size of the read-back texture, not of `rt`, which is why Start warns when
    // the render textures differ.
    tex->ReadPixels({0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, 0, 0);
    tex->Apply();
    RenderTexture::SetActive(nullptr);
    // The camera is chosen by the armed brush, not by the arguments, so Bake has to be called for
    // the brush that is armed.
    const bool nails = brushStatus == BS::NailsMakeUp;
    const float ppu = nails ? BakePixelsPerUnit(mainOrthoNails.Get(), "mainOrthoNails", *tex)
                            : BakePixelsPerUnit(mainOrtho.Get(), "mainOrtho", *tex);
    SpritePtr baked = Sprite::Create(tex, {0.5f, 0.5f}, ppu);
    if (renderer) renderer->sprite = baked;
    // The mask gets the same sprite as the renderer, so its shape matches the paint shown. Targets
    // passed as null are skipped.
    if (mask) mask->sprite = baked;
    if (secondRenderer) secondRenderer->sprite = baked;
}

// Bakes the armed brush's paint and then removes its pieces. It is started by EndStroke, by Clean
// and by the touch of a nail.
Routine PrincessPaintController::CoClean() {
    // The bake reads what the paint cameras draw this frame; cameras that
    // draw on demand are asked to.
    for (Camera* cam : {mainOrtho.Get(), mainOrthoNails.Get()})
        if (cam) cam->RenderThisFrame();
    // Pieces placed or moved this frame are in the render texture only once the cameras have
    // drawn. brushStatus is read after this wait, so the brush armed at the end of the frame
    // decides what is baked.
    co_await WaitForEndOfFrame();
    switch (brushStatus) {
        case BS::EyeMakeUp:
            Bake(rtEyes, texEyes, renderEyes.Get(), renderMaskEyes.Get(), nullptr);
            // Only after the bake: from here on the paint lives in the sprite. The other cases
            // keep this order too.
            DestroyChildren(maskEyeMakeupPoint.Get());
            break;
        case BS::RimelMakeUp:
            Bake(rtRimel, texLashes, renderRimel.Get(), renderMaskRimel.Get(), nullptr);
            DestroyChildren(maskRimelPoint.Get());
            break;
        case BS::LipsMakeUp:
            Bake(rtLips, texLips, renderLips.Get(), renderMaskLips.Get(), nullptr);
            DestroyChildren(maskLipsPoint.Get());
            break;
        case BS::FaceMakeUp:
            // With no makeup chosen nothing was painted: the visible face
            // keeps what it shows.
            if (makeUpId != -1) Bake(rtFace, texFace, renderFace.Get(), nullptr, rederFaceVisible.Get());
            DestroyChildren(maskMakeupPoint.Get());
            break;
        case BS::NailsMakeUp:
            BakeNails();
            break;
        case BS::None:
            break;
    }
    co_await NextFrame();
}

void PrincessPaintController::BakeNails() {
    // Both look-ups answer null for -1 and for ids past the list, so the code below needs no range
    // test of its own.
    auto nailRenderer = [this](int id) -> SpriteRenderer* {
        return id >= 0 && id < static_cast<int>(renderNails.size()) ? renderNails[id].Get() : nullptr;
    };
    auto nailMask = [this](int id) -> SpriteMask* {
        return id >= 0 && id < static_cast<int>(renderMaskNails.size()) ? renderMaskNails[id].Get() : nullptr;
    };

    // The nail camera's picture of a frame is read once, by the frame's first
    // nail bake. A later bake of the same frame (a touch and a lift, two
    // touches) would read a picture drawn before the first one's changes and
    // put a wiped nail's old paint back, and would destroy the pieces of the
    // stroke that the change has just started before they are ever drawn.
    const bool freshPicture = nailsReadFrame_ != Time::frameCount();
    nailsReadFrame_ = Time::frameCount();
    if (activeNailId != -1 && freshPicture) {
        if (NailIndexValid(activeNailId))
            Bake(rtNails, texNails[activeNailId], nailRenderer(activeNailId), nailMask(activeNailId), nullptr);
        else
            Log::Warning("PrincessPaintController: nail {} has no read-back texture; bake skipped", activeNailId);
        // Must come before the changes below, whose SetUpNailsDrag puts the new stroke's pieces
        // under this same mask point.
        DestroyChildren(maskNailsPoint.Get());
    }
    // A touch's change is made once, by the bake it started (or the next
    // one). Keeping the flags for later bakes would make the lift after the
    // first stroke in a new polish wipe the paint it has just baked.
    const bool changeNail = cambaiTipoNailBrush, changePolish = cambiaMascaraNail;
    cambaiTipoNailBrush = cambiaMascaraNail = false;
    // The nail changes before the polish, so that the polish block finds the new nail in
    // activeNailId. Until here that id still names the old nail, whose paint had to be baked under
    // it.
    if (changeNail) {
        if (auto* r = nailRenderer(activeNailId)) r->SetEnabled(false);
        activeNailId = prevNailId;
        if (auto* r = nailRenderer(activeNailId)) r->SetEnabled(true);
        // Needs the new activeNailId, because KitFor picks the templates by it.
        SetUpNailsDrag();
    }
    if (changePolish) {
        if (prevNailTransform) ShowOnlyChild(prevNailTransform.Get(), activeNailType);
        // The old paint is taken off both the mask and the renderer, so the nail starts blank in
        // its new polish.
        if (auto* m = nailMask(activeNailId)) m->sprite = nullptr;
        if (auto* r = nailRenderer(activeNailId)) r->sprite = nullptr;
        SetUpNailsDrag();
    }
}

void PrincessPaintController::ShowOnlyChild(GameObject* slot, int index) {
    const auto& children = slot->children();
    // Hides every layer first, so an index out of range leaves none shown, with a warning.
    for (auto& child : children) child->SetActive(false);
    if (index >= 0 && index < static_cast<int>(children.size())) children[index]->SetActive(true);
    else Log::Warning("PrincessPaintController: {} has no polish layer {}", slot->name(), index);
}

// ---------------------------------------------------------------- wipes

void PrincessPaintController::CleanEyeMasks() {
    // The mask and the renderer hold the same baked sprite, so both must let go of it. The texture
    // itself is left alone and is overwritten by the next bake.
    if (renderMaskEyes) renderMaskEyes->sprite = nullptr;
    if (renderEyes) renderEyes->sprite = nullptr;
}
void PrincessPaintController::CleanLashesMasks() {
    if (renderRimel) renderRimel->sprite = nullptr;
    if (renderMaskRimel) renderMaskRimel->sprite = nullptr;
}
void PrincessPaintController::CleanLipsMasks() {
    if (renderMaskLips) renderMaskLips->sprite = nullptr;
    if (renderLips) renderLips->sprite = nullptr;
}
void PrincessPaintController::CleanFaceMasks() {
    // The visible copy keeps the old face makeup until the next bake.
    if (renderFace) renderFace->sprite = nullptr;
}

// ---------------------------------------------------------------- nails

void PrincessPaintController::ChangeToNails() {
    SetShown(body, false);
    SetShown(hand, true);
}

void PrincessPaintController::ChangeToBody() {
    // Silences a loop still held when the hand view is left; no bake is started here.
    if (aS) MakeoverLinks::StopSound(aS.Get());
    SetShown(body, true);
    SetShown(hand, false);
}

// Compares the touched nail with the active one and leaves the differences as flags for BakeNails.
// With nail 2 active and polish 1 armed, touching nail 3 in polish 0 sets both flags, while
// touching nail 2 in polish 1 sets neither. `t` is the object whose children are the polish
// layers.
void PrincessPaintController::TouchNewNail(int idNail, int prevNailBrushActive, GameObject* t) {
    cambiaMascaraNail = prevNailBrushActive != activeNailType;
    cambaiTipoNailBrush = idNail != activeNailId;
    // Holds the nail just touched, which BakeNails will make the active one.
    prevNailId = idNail;
    prevNailTransform.Reset(t);
    // Same nail, same polish: the press handled in Update simply paints on.
    if (!cambiaMascaraNail && !cambaiTipoNailBrush) return;
    if (cambiaMascaraNail) Log::Info("CAMBIO MASCARA");
    if (cambaiTipoNailBrush) Log::Info("CAMBIO BRUSH");
    // The change is not made here, because the old nail's strokes must first be drawn and baked
    // while activeNailId still names it.
    StartCoroutine(CoClean());
}

}  // namespace rl

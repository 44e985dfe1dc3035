#include "platform/render/Renderer.h"

#include <atomic>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderable.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/detail/Gl.h"

namespace rl {
namespace {
std::unique_ptr<Renderer> current;

bool Shows(const Component& c, const Camera& cam) {
    return c.isActiveAndEnabled() && cam.Sees(c.gameObject().layer());
}

Rect Around(const Affine2& m, Rect b) {
    const Vec2 c[4] = {m.Apply({b.x, b.y}), m.Apply({b.x + b.w, b.y}), m.Apply({b.x + b.w, b.y + b.h}),
                       m.Apply({b.x, b.y + b.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Union(Rect a, Rect b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The part of a sprite (its own space) around its texels with alpha above
// zero, one texel wider for filtering; the whole sprite when unknown.
Rect CoveredPart(const Sprite& sprite) {
    const Rect r = sprite.rect(), cov = sprite.texture()->glCoverage(), b = sprite.localBounds();
    const float x0 = std::max(r.x, cov.x - 1), x1 = std::min(r.x + r.w, cov.x + cov.w + 1);
    const float y0 = std::max(r.y, cov.y - 1), y1 = std::min(r.y + r.h, cov.y + cov.h + 1);
    if (!(cov.w > 0 && cov.h > 0) || x1 <= x0 || y1 <= y0) return {b.x, b.y, 0, 0};
    const float ppu = sprite.pixelsPerUnit();
    return {b.x + (x0 - r.x) / ppu, b.y + (y0 - r.y) / ppu, (x1 - x0) / ppu, (y1 - y0) / ppu};
}

// Where a camera's renderers read each mask group's stencil. A mask piece
// that lies outside every reader of its group changes nothing the camera
// shows, so it is not drawn: a long stroke mostly off the feature costs
// only what lands on it. Camera passes may read any group anywhere.
class MaskReaders {
public:
    MaskReaders(const std::vector<Renderable*>& drawn, const Camera& cam, const RenderTexture& target,
                bool everywhere) {
        if (everywhere) {
            for (Group& g : groups_) g.unbounded = true;
            return;
        }
        const Rect view = cam.WorldRect();
        margin_ = view.w / static_cast<float>(std::max(target.width(), 1));  // a pixel, for rounding
        for (Renderable* r : drawn) {
            if (r->maskInteraction == MaskInteraction::None) continue;
            Group& g = groups_[std::clamp(r->maskGroup, 0, DrawList::kMaxMaskGroups - 1)];
            auto* sprite = dynamic_cast<SpriteRenderer*>(r);
            Rect b;
            if (!sprite) {
                g.unbounded = true;
            } else if (sprite->CoverageBounds(b)) {
                g.bounds = g.any ? Union(g.bounds, b) : b;
                g.any = true;
            }
        }
    }
    bool Reads(int group, Rect piece) const {
        const Group& g = groups_[std::clamp(group, 0, DrawList::kMaxMaskGroups - 1)];
        if (g.unbounded) return true;
        if (!g.any) return false;
        const Rect& b = g.bounds;
        return piece.x <= b.x + b.w + margin_ && b.x <= piece.x + piece.w + margin_ && piece.y <= b.y + b.h + margin_ &&
               b.y <= piece.y + piece.h + margin_;
    }

private:
    struct Group {
        bool any = false, unbounded = false;
        Rect bounds;
    };
    std::array<Group, DrawList::kMaxMaskGroups> groups_{};
    float margin_ = 0;
};
}  // namespace

bool Renderer::HasCameraPasses() const {
    return std::any_of(passes_.begin(), passes_.end(), [](const PassEntry& p) { return p.kind == 2; });
}

Renderer::Renderer(Engine& engine, Display& display) : engine_(&engine), display_(&display) {}

Renderer::~Renderer() {
    if (deferring_) Texture::SetDeferred(0, nullptr);
    if (engine_ && Engine::CurrentOrNull() == engine_) {
        if (renderHook_) engine_->RemoveStageHook(renderHook_);
        if (overlayHook_) engine_->RemoveStageHook(overlayHook_);
    }
    // The draw list frees its GL objects next; a display closed first took
    // them with its context.
    if (gl::HasContext()) display_->MakeCurrent();
}

void Renderer::Install(Engine& engine, Display& display) {
    Uninstall();
    current.reset(new Renderer(engine, display));
    Renderer* r = current.get();
    PublishViewSize(&display);
    r->renderHook_ = engine.AddStageHook(Stage::Render, [r] { r->RenderCameras(); });
    r->overlayHook_ = engine.AddStageHook(Stage::Overlay, [r] { r->RenderOverlays(); });
}

void Renderer::Uninstall() {
    current.reset();
    PublishViewSize(nullptr);
}

Renderer* Renderer::Current() { return current.get(); }

namespace {
// The game view's size as the main thread last saw it, for any thread: a
// scene's art may be prepared on a worker while the main thread installs,
// resizes or removes the renderer. Width in the high half, height low.
std::atomic<uint64_t> publishedViewSize{(uint64_t{1280} << 32) | 720};
}  // namespace

void Renderer::PublishViewSize(const Display* display) {
    const uint64_t w = display ? static_cast<uint32_t>(display->width()) : 1280u;
    const uint64_t h = display ? static_cast<uint32_t>(display->height()) : 720u;
    publishedViewSize.store((w << 32) | h, std::memory_order_relaxed);
}

void Renderer::ExpectViewSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    publishedViewSize.store((uint64_t{static_cast<uint32_t>(width)} << 32) | static_cast<uint32_t>(height),
                            std::memory_order_relaxed);
}

Vec2 Renderer::ViewSize() {
    const uint64_t v = publishedViewSize.load(std::memory_order_relaxed);
    return {static_cast<float>(v >> 32), static_cast<float>(v & 0xffffffffu)};
}

int Renderer::AddScreenPass(Pass list, int order, ScreenPassFn fn) {
    int id = nextPassId_++;
    passes_.push_back({id, order, list == Pass::ScreenUi ? 0 : 1, std::move(fn), {}});
    return id;
}

int Renderer::AddCameraPass(int order, CameraPassFn fn) {
    int id = nextPassId_++;
    passes_.push_back({id, order, 2, {}, std::move(fn)});
    return id;
}

void Renderer::RemovePass(int id) {
    passes_.erase(std::remove_if(passes_.begin(), passes_.end(), [id](const PassEntry& p) { return p.id == id; }),
                  passes_.end());
}

void Renderer::SetPartialRedraw(bool on) {
    if (partial_ != on) lastValid_ = false;
    partial_ = on;
}

void Renderer::DrawFrameAgainInFull() {
    const bool was = partial_, valid = lastValid_;
    const auto areas = lastAreas_;
    const DrawList::Stats stats = lastStats_;
    partial_ = false;
    RenderCameras();
    RenderOverlays();
    partial_ = was;
    // The view holds the same frame drawn in full, which is what last_
    // describes.
    lastValid_ = valid && was;
    lastViewVersion_ = display_->view().colorTexture()->version();
    lastAreas_ = areas;
    lastStats_ = stats;
}

double Renderer::lastRedrawnPixels() const {
    double sum = 0;
    for (const DrawList::Area& a : lastAreas_) sum += static_cast<double>(a.area());
    return sum;
}

void Renderer::StartDeferral() {
    RenderTexture& view = display_->view();
    lastAreas_ = {{0, 0, view.width(), view.height()}};
    if (!partial_) {
        lastValid_ = false;
        return;
    }
    if (!view.GlFramebuffer()) return;
    frame_.Reset();
    frame_.token = ++tokens_;
    Texture::SetDeferred(frame_.token, [] {
        if (Renderer* r = Current()) r->CarryOutDeferred();
    });
    view.colorTexture()->TieToDeferred(frame_.token);
    deferring_ = true;
}

void Renderer::FinishDeferral() {
    if (!deferring_) return;
    deferring_ = false;
    Texture::SetDeferred(0, nullptr);
    RenderTexture& view = display_->view();
    const uint32_t fbo = view.GlFramebuffer();
    const TexturePtr& colour = view.colorTexture();
    const DrawList::Area whole{0, 0, view.width(), view.height()};
    // The view must still hold what the last recording drew: nothing else
    // wrote it since, and it is the same view (a new one on a resize).
    const bool comparable = lastValid_ && lastViewVersion_ == colour->version();
    lastAreas_ = comparable ? DrawList::Changed(last_, frame_) : std::vector<DrawList::Area>{whole};
    if (fbo) replay_.Replay(frame_, fbo, lastAreas_);
    colour->MarkGpuWritten();
    lastViewVersion_ = colour->version();
    lastValid_ = fbo != 0;
    std::swap(last_, frame_);
    frame_.Reset();
}

void Renderer::CarryOutDeferred() {
    if (!deferring_) return;
    // Everything recorded so far, in full, now; the rest of the frame goes
    // straight to GL, and the next frame is drawn in full.
    deferring_ = false;
    Texture::SetDeferred(0, nullptr);
    list_.StopRecording();
    RenderTexture& view = display_->view();
    const DrawList::Area whole{0, 0, view.width(), view.height()};
    if (const uint32_t fbo = view.GlFramebuffer()) replay_.Replay(frame_, fbo, {whole});
    view.colorTexture()->MarkGpuWritten();
    lastAreas_ = {whole};
    lastValid_ = false;
    frame_.Reset();
    list_.ResumeGl();
}

void Renderer::RenderCameras() {
    PublishViewSize(display_);
    display_->MakeCurrent();
    FinishDeferral();  // a frame drawn without its overlay stage
    list_.ResetStats();
    std::vector<Camera*> targets, screens;
    for (Camera* c : Camera::all()) {
        if (!c->isActiveAndEnabled() || !c->TakeRenderTurn()) continue;
        (c->targetTexture ? targets : screens).push_back(c);
    }
    auto byDepth = [](Camera* a, Camera* b) { return a->depth < b->depth; };
    std::stable_sort(targets.begin(), targets.end(), byDepth);
    std::stable_sort(screens.begin(), screens.end(), byDepth);
    for (Camera* c : targets) RenderCamera(*c);
    StartDeferral();
    if (screens.empty()) {
        RenderTexture& view = display_->view();
        if (!deferring_) {
            view.Clear(Color::Black());
        } else if (const uint32_t fbo = view.GlFramebuffer()) {
            list_.Begin(fbo, view.width(), view.height(),
                        {0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())}, RecordInto());
            list_.Clear(Color::Black());
            list_.End();
        }
    }
    for (Camera* c : screens) RenderCamera(*c);
    RunScreenPasses(0);
    lastStats_ = list_.stats();
}

void Renderer::RenderOverlays() {
    display_->MakeCurrent();
    list_.ResetStats();
    RunScreenPasses(1);
    lastStats_.drawCalls += list_.stats().drawCalls;
    lastStats_.quads += list_.stats().quads;
    lastStats_.pixels += list_.stats().pixels;
    lastStats_.visiblePixels += list_.stats().visiblePixels;
    lastStats_.opaquePixels += list_.stats().opaquePixels;
    FinishDeferral();
    glFlush();
}

void Renderer::RunScreenPasses(int kind) {
    std::vector<const PassEntry*> run;
    for (auto& p : passes_)
        if (p.kind == kind) run.push_back(&p);
    if (run.empty()) return;
    std::stable_sort(run.begin(), run.end(), [](auto* a, auto* b) { return a->order < b->order; });
    RenderTexture& view = display_->view();
    uint32_t fbo = view.GlFramebuffer();
    if (!fbo) return;
    list_.Begin(fbo, view.width(), view.height(),
                {0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())}, RecordInto());
    // A pass may add or remove passes; run over copies of the callbacks.
    std::vector<ScreenPassFn> fns;
    for (auto* p : run) fns.push_back(p->screen);
    for (auto& fn : fns) {
        fn(list_);
        list_.SetMaskInteraction(MaskInteraction::None, 0);
        list_.SetClip(std::nullopt);
    }
    const bool recorded = list_.recording();
    list_.End();
    if (!recorded) view.colorTexture()->MarkGpuWritten();
}

void Renderer::RenderCamera(Camera& cam) {
    if (!(cam.orthographicSize > 0)) {
        if (!cam.IsDestroying() && warnedCameras_.insert(cam.Id()).second)
            Log::Warning("Camera on '{}': orthographic size {} shows nothing; not drawn", cam.gameObject().name(),
                         cam.orthographicSize);
        return;
    }
    RenderTexture* target = cam.targetTexture ? cam.targetTexture.get() : &display_->view();
    uint32_t fbo = target->GlFramebuffer();
    if (!fbo) return;
    const bool toView = target == &display_->view();
    // Drawing sampled by held-back drawing comes after it.
    if (!toView) target->colorTexture()->SettleDeferred();
    list_.Begin(fbo, target->width(), target->height(), cam.WorldRect(), toView ? RecordInto() : nullptr);
    // The stencil holds this camera's masks only.
    list_.Clear(cam.clearFlags == CameraClear::SolidColor ? std::optional<Color>(cam.backgroundColor) : std::nullopt);

    std::vector<Renderable*> drawn;
    for (Renderable* r : Renderable::all())
        if (Shows(*r, cam)) drawn.push_back(r);
    std::sort(drawn.begin(), drawn.end(), [](Renderable* a, Renderable* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationIndex() < b->creationIndex();
    });

    std::vector<SpriteMask*> masks;
    for (SpriteMask* m : SpriteMask::all())
        if (m->sprite && Shows(*m, cam)) masks.push_back(m);
    std::sort(masks.begin(), masks.end(), [](SpriteMask* a, SpriteMask* b) {
        if (a->maskGroup != b->maskGroup) return a->maskGroup < b->maskGroup;
        if (a->alphaCutoff != b->alphaCutoff) return a->alphaCutoff < b->alphaCutoff;
        return a->sprite->texture().get() < b->sprite->texture().get();
    });
    const bool passes = HasCameraPasses();
    const MaskReaders readers(drawn, cam, *target, passes);
    // Where each group's stencil bit may be set: around the masks drawn.
    std::array<std::optional<Rect>, DrawList::kMaxMaskGroups> written{};
    for (SpriteMask* m : masks) {
        if (m->maskGroup < 0 || m->maskGroup >= DrawList::kMaxMaskGroups) {
            Log::Warning("SpriteMask on '{}': mask group {} outside 0..7", m->gameObject().name(), m->maskGroup);
            m->maskGroup = std::clamp(m->maskGroup, 0, DrawList::kMaxMaskGroups - 1);
        }
        const Affine2 toWorld = m->transform().LocalToWorld();
        if (!readers.Reads(m->maskGroup, Around(toWorld, m->sprite->localBounds()))) continue;
        list_.BeginMaskWrite(m->maskGroup, m->alphaCutoff);
        list_.DrawSprite(*m->sprite, toWorld, Color::White());
        // With no cut-off even its clear texels mark the stencil.
        const Rect b = Around(toWorld, m->alphaCutoff > 0 ? CoveredPart(*m->sprite) : m->sprite->localBounds());
        auto& w = written[m->maskGroup];
        w = w ? Union(*w, b) : b;
    }
    list_.EndMaskWrite();

    // Each renderer is drawn in its turn; one that can change only a small
    // part of its quad (a colour layer seen through a small feature's masks,
    // baked paint covering a corner of its texture) is clipped to that part,
    // so the rasteriser leaves the rest alone. What the camera's target holds
    // afterwards is bounded the same way.
    const Rect view = cam.WorldRect();
    const float toPx = static_cast<float>(target->width()) / view.w, toPy = static_cast<float>(target->height()) / view.h;
    auto toPixels = [&](Rect w) {
        // One pixel wider on each side: filtering and the rounding of edges.
        const float x0 = std::floor((w.x - view.x) * toPx) - 1, y0 = std::floor((w.y - view.y) * toPy) - 1;
        const float x1 = std::ceil((w.x + w.w - view.x) * toPx) + 1, y1 = std::ceil((w.y + w.h - view.y) * toPy) + 1;
        return Rect{x0, y0, x1 - x0, y1 - y0};
    };
    std::optional<Rect> drewAt;  // world units
    bool drewEverywhere = passes || cam.clearFlags == CameraClear::Nothing ||
                          (cam.clearFlags == CameraClear::SolidColor && cam.backgroundColor.a > 0);
    for (Renderable* r : drawn) {
        std::optional<Rect> reach;  // world units
        if (r->maskInteraction == MaskInteraction::VisibleInsideMask) {
            reach = written[std::clamp(r->maskGroup, 0, DrawList::kMaxMaskGroups - 1)];
            if (!reach) continue;  // no mask of its group: nothing of it shows
        }
        auto* sprite = dynamic_cast<SpriteRenderer*>(r);
        Rect whole{};
        if (sprite) {
            Rect b;
            if (!sprite->CoverageBounds(b)) continue;  // leaves every pixel as it was
            whole = sprite->WorldBounds();
            reach = reach ? Intersect(*reach, b) : b;
            if (!(reach->w > 0 && reach->h > 0)) continue;
        }
        if (!reach) drewEverywhere = true;
        else drewAt = drewAt ? Union(*drewAt, *reach) : *reach;
        // A clip breaks the batch: worth it when it saves a good part.
        const bool clip = reach && (!sprite || reach->w * reach->h < 0.6f * whole.w * whole.h);
        list_.SetMaskInteraction(r->maskInteraction, r->maskGroup);
        if (clip) list_.SetClip(toPixels(*reach));
        r->Draw(list_, cam);
        if (clip) list_.SetClip(std::nullopt);
    }
    list_.SetMaskInteraction(MaskInteraction::None, 0);

    std::vector<const PassEntry*> run;
    for (auto& p : passes_)
        if (p.kind == 2) run.push_back(&p);
    std::stable_sort(run.begin(), run.end(), [](auto* a, auto* b) { return a->order < b->order; });
    std::vector<CameraPassFn> fns;
    for (auto* p : run) fns.push_back(p->camera);
    for (auto& fn : fns) {
        fn(cam, list_);
        list_.SetMaskInteraction(MaskInteraction::None, 0);
        list_.SetClip(std::nullopt);
    }
    const bool recorded = list_.recording();
    list_.End();
    if (recorded) return;  // the view's version moves when the recording is drawn
    const TexturePtr& colour = target->colorTexture();
    const Rect all{0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())};
    if (drewEverywhere || !drewAt) {
        colour->MarkGpuWritten(drewEverywhere ? all : Rect{});
    } else {
        const Rect px = toPixels(*drewAt);
        const float x0 = std::max(px.x, 0.f), y0 = std::max(px.y, 0.f);
        const float x1 = std::min(px.x + px.w, all.w), y1 = std::min(px.y + px.h, all.h);
        colour->MarkGpuWritten(x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{});
    }
}

}  // namespace rl

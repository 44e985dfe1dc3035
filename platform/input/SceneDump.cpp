/*
 * Describes the loaded scenes as JSON text and works out where an object lies on the screen.
 * DumpScene brings the canvases up to date, runs Describe on the objects the engine visits and
 * adds the overlay sections registered through SetDumpSection; WriteSceneDump puts that text into
 * a file. ScreenRectOf serves both the dump and the script player's tap-object, so a rectangle in
 * a dump and the point of a tap come from the same calculation. It works with the origin at the
 * bottom left, and Describe flips the result to image pixels.
 */
#include "platform/input/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

using json = nlohmann::ordered_json;

// Three decimals keep dumps readable and stable from run to run.
double Round(double v) { return std::round(v * 1000.0) / 1000.0; }

json Vec(Vec3 v) { return json::array({Round(v.x), Round(v.y), Round(v.z)}); }

// The camera that shows a renderer on the screen: the main camera when it
// sees the layer, else the first screen camera that does.
const Camera* ScreenCameraFor(int layer) {
    Camera* main = Camera::main();
    if (main && !main->targetTexture && main->Sees(layer)) return main;
    for (Camera* c : Camera::all())
        if (c->isActiveAndEnabled() && !c->targetTexture && c->Sees(layer)) return c;
    // Without such a camera ScreenRectOf has no rectangle to give, and the dump shows null.
    return nullptr;
}

// Falls back to the texture's name for a sprite without its own; with neither, the name is empty.
std::string SpriteName(const Sprite& s) {
    if (!s.name.empty()) return s.name;
    return s.texture() ? s.texture()->name : std::string();
}

// Writes the same keys for each object, with null where a value does not apply, so a reader need
// not test for missing keys. The ordered JSON type keeps them in the order set here.
json Describe(const GameObject& g) {
    json o;
    o["path"] = g.Path();
    o["name"] = g.name();
    o["scene"] = g.scene() ? g.scene()->name() : std::string();
    o["siblingIndex"] = g.transform().GetSiblingIndex();
    o["activeSelf"] = g.activeSelf();
    o["activeInHierarchy"] = g.activeInHierarchy();
    json components = json::array(), disabled = json::array();
    for (auto& c : g.components()) {
        // A component being destroyed is left out of both lists.
        if (c->IsDestroying()) continue;
        components.push_back(c->TypeName());
        if (!c->enabled()) disabled.push_back(c->TypeName());
    }
    o["components"] = std::move(components);
    o["disabledComponents"] = std::move(disabled);

    json text = nullptr, sprite = nullptr, order = nullptr;
    if (auto* t = g.GetComponent<Text>()) text = t->text;
    // An Image with a sprite comes first; an Image without one still lets a SpriteRenderer supply
    // the name.
    if (auto* img = g.GetComponent<Image>(); img && img->sprite) sprite = SpriteName(*img->sprite);
    else if (auto* sr = g.GetComponent<SpriteRenderer>(); sr && sr->sprite) sprite = SpriteName(*sr->sprite);
    if (auto* r = g.GetComponent<Renderable>()) order = r->sortingOrder;
    o["text"] = std::move(text);
    o["sprite"] = std::move(sprite);
    o["position"] = Vec(g.transform().position());
    o["scale"] = Vec(g.transform().localScale());
    o["sortingOrder"] = std::move(order);

    json rect = nullptr;
    if (auto r = ScreenRectOf(g)) {
        float viewHeight = Renderer::ViewSize().y;
        // Flips y and measures from the top edge: in a view 720 high, a rectangle with y 500 and
        // height 100 gets 720 - 600 = 120.
        rect = {{"x", Round(r->x)}, {"y", Round(viewHeight - (r->y + r->h))}, {"w", Round(r->w)}, {"h", Round(r->h)}};
    }
    o["screenRect"] = std::move(rect);
    return o;
}

}  // namespace

// A UI element answers for itself. Other objects go through a world rectangle and the camera that
// shows their layer, and give nullopt when either is lacking.
std::optional<Rect> ScreenRectOf(const GameObject& g) {
    if (auto* rt = RectOf(g)) return rt->ScreenRect();
    // A drawn sprite, else the area a collider takes touches in.
    std::optional<Rect> world;
    if (auto* sr = g.GetComponent<SpriteRenderer>(); sr && sr->sprite) world = sr->WorldBounds();
    else if (auto* col = g.GetComponent<Collider2D>(); col && col->enabled())
        if (WorldShape shape = col->Shape(); !shape.empty) world = shape.bounds;
    if (!world) return std::nullopt;
    const Camera* cam = ScreenCameraFor(g.layer());
    if (!cam) return std::nullopt;
    Rect w = *world;
    Vec3 a = cam->WorldToScreenPoint({w.x, w.y, 0});
    Vec3 b = cam->WorldToScreenPoint({w.x + w.w, w.y + w.h, 0});
    // The corners may come out in either order on the screen; min and fabs yield the lower left
    // corner and a size that is not negative.
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

namespace {
// Built on first use, so a section can be registered during static initialisation. The map keeps
// the sections sorted by name, whatever the order of registration.
std::map<std::string, DumpSection>& DumpSections() {
    static std::map<std::string, DumpSection> sections;
    return sections;
}
}  // namespace

void SetDumpSection(const std::string& name, DumpSection section) {
    if (section) DumpSections()[name] = std::move(section);
    else DumpSections().erase(name);
}

std::string DumpScene() {
    Engine& engine = Engine::Current();
    // Has to precede the object walk, which reads the rectangles of UI elements.
    Canvas::UpdateAll();
    json root;
    root["time"] = Round(engine.time());
    root["frame"] = engine.frameCount();
    Vec2 view = Renderer::ViewSize();
    root["view"] = {{"width", static_cast<int>(view.x)}, {"height", static_cast<int>(view.y)}};
    json scenes = json::array();
    for (Scene* s : engine.LoadedScenes()) scenes.push_back(s->name());
    root["scenes"] = std::move(scenes);
    json objects = json::array();
    engine.ForEachObject([&](GameObject& g) { objects.push_back(Describe(g)); });
    root["objects"] = std::move(objects);
    json overlays = json::object();
    // A section must not remove itself while it is called here: that would erase the map entry
    // this loop stands on.
    for (auto& [name, section] : DumpSections())
        if (json entry = section(); !entry.is_null()) overlays[name] = std::move(entry);
    root["overlays"] = std::move(overlays);
    // Names and texts come from the game; a stray invalid byte is replaced
    // rather than failing the whole dump.
    return root.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool WriteSceneDump(const std::string& path, std::string& error) {
    // DumpScene takes a current engine for granted, so this is checked first and becomes an
    // ordinary error.
    if (!Engine::CurrentOrNull()) {
        error = "no engine is running";
        return false;
    }
    // An empty string from the writer means success. The dump text is complete before the writer
    // is called.
    error = WriteFileAtomically(path, DumpScene(), 0644);
    return error.empty();
}

}  // namespace rl

#pragma once
// Art that only one of a row of looks shows at a time: rasterised when its
// object shows and let go (out of the art cache too) when it is hidden,
// unless it is kept. For pictures the game shows one of (the photo
// backgrounds, the princess's skin tones), so that the hidden ones cost no
// memory.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"

namespace rosalume {

class ArtWhileShown : public rl::Component {
public:
    std::string path;
    float worldHeight = 1, pixelsPerUnit = 100;
    rl::ColorSlots slots;
    bool keep = false;  // once drawn, held for good

    void Take(rl::SpriteRenderer& sr) const {
        if (!sr.sprite) sr.sprite = rl::SvgArt::MakeSprite(path, worldHeight, pixelsPerUnit, slots);
    }
    void OnEnable() override {
        if (auto* sr = GetComponent<rl::SpriteRenderer>()) Take(*sr);
    }
    void OnDisable() override {
        auto* sr = GetComponent<rl::SpriteRenderer>();
        if (keep || !sr || !sr->sprite) return;
        const rl::Texture* texture = sr->sprite->texture().get();
        sr->sprite.reset();
        rl::SvgArt::Forget(texture);
    }
};

}  // namespace rosalume

#pragma once
// SpriteMask: marks where its sprite is opaque enough (alpha at or above the
// cut-off) as inside the masks of its group, for the cameras that see its
// object's layer. It draws no colour. Renderers with VisibleInsideMask and the
// same group show only there.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Sprite.h"

namespace rl {

class SpriteMask : public Component {
public:
    SpriteMask();
    ~SpriteMask() override;

    // ---- fields ----
    SpritePtr sprite;
    float alphaCutoff = 0.2f;
    int maskGroup = 0;  // 0..7

    static const std::vector<SpriteMask*>& all();

private:
    size_t slot_;
};

}  // namespace rl

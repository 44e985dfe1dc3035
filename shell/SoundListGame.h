#pragma once
// SoundListGame: the dressing room's clips, reached through Instance (the
// last one created wins).
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class SoundListGame : public Component {
public:
    static Ref<SoundListGame> Instance;

    // ---- fields ----
    AudioClipPtr botonesNormales;       // ordinary button click
    AudioClipPtr musicaFondo;           // dressing-room music
    AudioClipPtr clickhud;              // dressing-room menu buttons
    AudioClipPtr particulasCambioClip;  // change particles when an item is switched
    AudioClipPtr pintarloop;            // brush painting
    AudioClipPtr zoomInClip;
    AudioClipPtr zoomOutClip;
    AudioClipPtr photoSound;            // camera shutter

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace rl

/*
 * When a collider enters the nail's trigger, finds which child layer is showing and passes that
 * index, the nail's id and its object to the painting controller.
 */
#include "makeover/TouchNail.h"

#include "makeover/PrincessPaintController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace rl {

void TouchNail::OnTriggerEnter2D(Collider2D&) { Touch(); }

void TouchNail::Touch() {
    Log::Info("ENTRA");
    const auto& layers = gameObject().children();
    // The first active child wins; with none active, prevNail keeps its earlier value.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->activeSelf()) {
            prevNail = static_cast<int>(i);
            break;
        }
    if (!princessPaintController) {
        Log::Warning("TouchNail {}: no painting controller", nailId);
        return;
    }
    princessPaintController->TouchNewNail(nailId, prevNail, &gameObject());
}

}  // namespace rl

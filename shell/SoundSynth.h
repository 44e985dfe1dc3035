#pragma once
// The game's sounds, synthesised in code: two calm music loops and the
// effects (soft ticks, a shimmer, a sparkle burst, a brush, glides, a shutter
// and the logo chime). No sound files ship with the game.
//
// Each sound is rendered once, on first use, and shared; rendering is
// deterministic (fixed seeds), so every run and every test hears the same
// samples. Loops are seamless: notes that ring past a loop's end continue at
// its start, and noise beds repeat with the loop's own period.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace rl {

enum class GameSound {
    MenuMusic,      // the title screen's and the menus' music (loop)
    DressingMusic,  // the dressing room's music (loop)
    ButtonClick,    // an ordinary button
    MenuClick,      // the dressing room's menu buttons
    GlitterLoop,    // the menus' shimmer (loop)
    ChangeBurst,    // an item is put on
    PaintLoop,      // the brush while the finger is down (loop)
    ZoomIn,
    ZoomOut,
    Shutter,        // the photo mode's camera
    Logo,           // the logo splash
};
inline constexpr int kGameSoundCount = 11;

// "MenuMusic", "ButtonClick", ... (the clip's name).
std::string_view ToString(GameSound sound);
// True for the sounds meant to be played looping.
bool IsLoop(GameSound sound);

namespace SoundSynth {

inline constexpr int kRate = 32000;

// The mono samples of a sound at kRate, peaks kept below 0.6.
std::vector<float> Render(GameSound sound);

// The shared clip of a sound, rendered on first use (any thread).
AudioClipPtr Clip(GameSound sound);

}  // namespace SoundSynth

}  // namespace rl

/*
 * Turns the "levelplay" section into behaviour values and lists the defaults, both starting from a
 * default-constructed object, so the struct's initialisers stay the one source of its own
 * defaults.
 */
#include "platform/sdk/levelplay/LevelPlayBehaviour.h"

namespace rl::sdk::levelplay {

using json = nlohmann::json;

json LevelPlayBehaviour::Defaults() {
    LevelPlayBehaviour d;
    json keys = d.SharedKeys();
    // These names must match the ones Read looks up.
    keys.update({{"revenue_known", d.revenueKnown}, {"reward_name", d.rewardName}, {"reward_amount", d.rewardAmount}});
    return keys;
}

LevelPlayBehaviour LevelPlayBehaviour::Read(const json& section) {
    LevelPlayBehaviour b;
    const BehaviourReader read(section, "LevelPlay", "levelplay");
    b.ReadShared(read);
    read.Flag("revenue_known", b.revenueKnown);
    read.Text("reward_name", BehaviourReader::SomeText, "a text that is not empty", b.rewardName);
    // Zero is accepted; -1 is refused and leaves 10.
    read.Whole<int>("reward_amount", 0, "a whole number, 0 or more", b.rewardAmount);
    return b;
}

}  // namespace rl::sdk::levelplay

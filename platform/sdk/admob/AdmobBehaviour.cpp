#include "platform/sdk/admob/AdmobBehaviour.h"

namespace rl::sdk::admob {

namespace {

using json = nlohmann::json;

bool CurrencyCode(const std::string& s) {
    if (s.size() != 3) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

}  // namespace

// The values come from a default-constructed behaviour, so they are written down once. A key that
// Read takes must also appear here, or Services warns that it is unknown.
json AdmobBehaviour::Defaults() {
    AdmobBehaviour d;
    json keys = d.SharedKeys();
    keys.update({{"paid_currency", d.paidCurrency}, {"reward_type", d.rewardType}, {"reward_amount", d.rewardAmount}});
    return keys;
}

AdmobBehaviour AdmobBehaviour::Read(const json& section) {
    AdmobBehaviour b;
    const BehaviourReader read(section, "AdMob", "admob");
    b.ReadShared(read);
    read.Text("paid_currency", CurrencyCode, "a currency code of three capital letters (\"USD\")", b.paidCurrency);
    read.Text("reward_type", BehaviourReader::SomeText, "a text that is not empty", b.rewardType);
    read.Number("reward_amount", 0, 1e9, true, "a number from 0 to 1000000000", b.rewardAmount);
    return b;
}

}  // namespace rl::sdk::admob

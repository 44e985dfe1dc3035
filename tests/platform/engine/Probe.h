/*
 * Turns the engine's calls on a component into text, so that tests can compare which hooks ran and
 * in what order. Each overridden hook adds its tag and name to the journal the probe points at,
 * and several probes can share one journal to show their order relative to each other. Ping and
 * Say are also listed in the method table under their names.
 */
#pragma once
// A component that writes every hook it receives into a shared journal.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace rl::testing {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    int Count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
    std::string Joined() const {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

class Probe : public Component {
public:
    // Not owned, so it must outlive the probe; hooks that run while it is null leave no line.
    Journal* journal = nullptr;
    std::string tag = "p";
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    Probe() { UseUpdate(); UseLateUpdate(); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Ping() { Log("Ping"); }
    void Say(const std::string& s) { Log("Say:" + s); }
    const MethodTable& Methods() const override {
        static const auto t = MethodTable::Of<Probe>({{"Ping", &Probe::Ping}, {"Say", &Probe::Say}});
        return t;
    }

private:
    void Log(const std::string& what) {
        if (journal) journal->Add(tag + "." + what);
    }
};

}  // namespace rl::testing

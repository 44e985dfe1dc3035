#pragma once
// AdsDebugger: the ad log overlay for the maker's testers.
//
// Every log line of the ads manager and of the network adapters (the
// manager's OnLogSent) is appended to the log, stamped with the real time
// since start-up and coloured by the ad format it is about; buttons simulate
// a low-memory warning and a hang. The manager creates the overlay from the
// "AdsManagerDebugger" template at start-up when its debugger setting is on.
// The overlay only listens: nothing in the framework depends on it.
//
// The log is the text of m_debugTexts itself, one line after another, each
// ended by kLineSeparator; it grows until cleared. Lines logged while the
// overlay is inactive are not collected.
//
// The template (AdsDebuggerPanel.cpp) keeps m_debugTexts as the log's store
// and draws only the log's tail, so a long session does not make drawing a
// frame cost more with every line.
#include <string>

#include "ads/AdTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {
class Button;
class Text;
}  // namespace rl

namespace Vesperlin {

class AdsDebugger : public rl::Component {
public:
    static constexpr const char* kLineSeparator = "\n";
    // The name the ads manager looks the template up by.
    static constexpr const char* kTemplateName = "AdsManagerDebugger";

    // ---- fields (set where the template is built) ----
    rl::Ref<rl::Text> m_debugTexts;  // the log: rich text, one line per entry
    rl::Ref<rl::Button> ANRButton;   // handed to the hang tracker, which switches it off

    // ---- lifecycle ----
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // ---- operations (the overlay's buttons) ----
    void DebugPrint(std::string text, bool eraseFirst);
    void ClearDebug();
    // As if the platform had reported low memory.
    void ForceLowMemory();
    void ANR();

    // ---- formatting ----
    void OnAdsLog(const std::string& log, AdLogContext context);
    // The opening colour tag of a context; values outside the enumeration
    // get GENERAL's.
    static std::string GetTextColorString(AdLogContext context);
    // "HH:MM:SS" of a number of seconds since start, whole days dropped.
    static std::string GetTimeString(double seconds);
    // At least two digits: 7 is "07", 10 is "10", -7 is "-07".
    static std::string TimeInt2String(int value);
};

// Registers the overlay's template under AdsDebugger::kTemplateName: the
// game calls it once at start-up, a test that wants the overlay too.
void RegisterAdsDebuggerTemplate();

}  // namespace Vesperlin

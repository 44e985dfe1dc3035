#pragma once
// The ad log overlay's panel: what shows the log and folds it away.
//
// The log (AdsDebugger::m_debugTexts) is kept in a label that is never
// drawn: a label is laid out and rasterised whole whenever its text changes,
// so drawing the whole log would make every new line cost more than the one
// before. AdsLogTail shows the log's last lines instead (at most kTailLines
// and kTailBytes), in a scroll view that follows the newest line unless the
// tester has scrolled back; the shown text is made again at most once a
// frame, however many lines arrive in it.
//
// The panel draws above the game's canvases and below the stand-ins' pages
// and cards (those draw in the renderer's later overlay pass). Folded, only
// its toggle takes taps.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace rl {
class ScrollRect;
class Text;
}  // namespace rl

namespace Vesperlin {

// Shows the tail of `source` in `label`, the content of `scroll`.
class AdsLogTail : public rl::Component {
public:
    static constexpr size_t kTailLines = 40;
    static constexpr size_t kTailBytes = 8 * 1024;

    // ---- fields ----
    rl::Ref<rl::Text> source;
    rl::Ref<rl::Text> label;
    rl::Ref<rl::ScrollRect> scroll;

    AdsLogTail() { UseLateUpdate(); }
    void LateUpdate() override;

    // The newest whole lines of a log whose lines each end with '\n': at
    // most maxLines of them, together at most maxBytes long. A newest line
    // longer than maxBytes alone gives its last maxBytes (from a whole UTF-8
    // character on).
    static std::string_view Tail(std::string_view log, size_t maxLines, size_t maxBytes);

private:
    void FollowNewest();
    std::string shown_;  // the tail the label shows, as cut from the log
};

// The toggle that folds the panel away and brings it back.
class AdsDebuggerFold : public rl::Component {
public:
    // ---- fields ----
    rl::Ref<rl::GameObject> panel;
    rl::Ref<rl::Text> caption;

    void Start() override { ShowCaption(); }
    void Toggle();

private:
    void ShowCaption();
};

}  // namespace Vesperlin

#pragma once
// Layout groups place the active children of their element in a row
// (HorizontalLayoutGroup) or a column (VerticalLayoutGroup), in sibling
// order, inside the padding, spacing them apart and aligning the row as a
// whole by childAlignment.
//
// controlChildWidth / controlChildHeight: along the row the children share
// the free length equally; across it each child takes the full inner size.
// Otherwise a child keeps its own size. fitContent makes the element itself
// as long as its row (a scroll view's content).
//
// An enabled group keeps its children placed at every layout pass; a
// disabled one leaves them where they are, and enabling it places them again.
#include "platform/engine/Component.h"
#include "platform/ui/Text.h"

namespace rl {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    // ---- fields ----
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool fitContent = false;

    // Places the children now.
    void Layout();
    // The same when the element's own size is known (layout passes).
    void LayoutIn(Vec2 ownSize);
    // How many times Layout placed the children (tests).
    int layouts() const { return layouts_; }

    void OnEnable() override;

protected:
    explicit LayoutGroup(int axis) : axis_(axis) {}

private:
    int axis_;  // 0: a row, 1: a column
    int layouts_ = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(0) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(1) {}
};

}  // namespace rl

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
// Its settings mark the element for layout when they change, as the
// element's own fields do.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace rl {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Padding&) const = default;
};

// A setting of a layout group: reads as its value; an assignment that
// changes it marks the group's element for layout.
template <class T>
class LayoutSetting {
public:
    LayoutSetting(Component* owner, T v) : value_(v), owner_(owner) {}
    LayoutSetting(const LayoutSetting&) = delete;
    LayoutSetting& operator=(const LayoutSetting& o) { return *this = o.value_; }
    LayoutSetting& operator=(const T& v) {
        if (v == value_) return *this;
        value_ = v;
        owner_->transform().Changed();
        return *this;
    }
    operator const T&() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_;
    Component* owner_;
};

class LayoutGroup : public Component {
public:
    // ---- fields ----
    LayoutSetting<Padding> padding{this, {}};
    LayoutSetting<float> spacing{this, 0};
    LayoutSetting<TextAnchor> childAlignment{this, TextAnchor::UpperLeft};
    LayoutSetting<bool> controlChildWidth{this, false};
    LayoutSetting<bool> controlChildHeight{this, false};
    LayoutSetting<bool> fitContent{this, false};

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

#pragma once
// A modal card: how a stand-in shows itself over the whole game when it
// needs an answer from the player (the consent form; a full-screen ad's
// close button). A dimmed backdrop over the game view, a rounded card in the
// middle with a title, a few lines of text and a row of big buttons.
//
//   ModalCard card;
//   card.Open({"Your privacy", {"A line for a grown-up."}, {"Yes", "No"}},
//             [](int button) { /* 0 for "Yes", 1 for "No" */ });
//
// While open it is drawn in the renderer's Overlay pass, above the game and
// its UI, and holds the input capture (Input.h), so the game sees no touches.
// A button is chosen by a lift inside it of a press that began inside it;
// the card then closes and calls back once, in the input stage. Its size
// follows the game view: it is laid out at 1920x1080 (buttons 150 px high)
// and scaled to the view. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/TextRaster.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"

namespace rl {
class DrawList;
}

namespace rl::sdk {

// A rounded rectangle with its outline, anti-aliased, w x h pixels: the
// card's parts, and the other faces the stand-ins draw.
TexturePtr RoundedBox(int w, int h, float radius, float outline, Color fill, Color line);

class ModalCard {
public:
    struct Content {
        std::string title;
        std::vector<std::string> lines;    // wrapped to the card's width
        std::vector<std::string> buttons;  // left to right, at least one
        // The button the back key chooses; -1: the back key does nothing.
        int backButton = -1;
    };
    using Chosen = std::function<void(int button)>;

    ModalCard();
    ~ModalCard();  // closes without a call back
    ModalCard(const ModalCard&) = delete;
    ModalCard& operator=(const ModalCard&) = delete;

    // Shows the card. False, with an error in the log, when it has no
    // buttons, is open already, or another capture holds the input.
    bool Open(Content content, Chosen onChosen);
    // Takes the card away without a call back.
    void Close();
    bool open() const { return open_; }

    // Chooses a button as the player would: closes, then calls back. False
    // when the card is not open or has no such button.
    bool Choose(int button);

    // Where the parts lie now, in game-view pixels (origin bottom left).
    Rect CardRect() const;
    Rect ButtonRect(int button) const;

    // The colours of the parts (tests look for them on screen).
    static const Color kBackdrop, kCardFill, kCardLine;
    static Color ButtonFill(int button);

private:
    struct Layout;
    // The layout for the view's present size, made again when it changes.
    const Layout& Arrange() const;
    void OnInput(const PointerSample& pointer, bool back);
    void Draw(DrawList& list);

    Content content_;
    Chosen onChosen_;
    bool open_ = false;
    int pressed_ = -1;  // the button a press began on
    bool pressedInside_ = false;
    int passId_ = 0;
    std::weak_ptr<int> passAlive_;  // expires with the pass, that is with its renderer
    mutable std::unique_ptr<Layout> layout_;

    // Drawn parts, made again only when their size or text changes.
    struct Box {
        int w = 0, h = 0;
        TexturePtr texture;
    };
    Box cardBox_;
    std::vector<Box> buttonBoxes_;
    LabelTexture title_;
    std::vector<LabelTexture> lines_, labels_;
};

}  // namespace rl::sdk

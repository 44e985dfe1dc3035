// The consent form on screen: a screenshot of a run with the form showing
// holds the dimmed game around the card, the card, its two choices and its
// text, and the game comes back undimmed once the form is answered.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/ModalCard.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/sdk/PictureKit.h"
#include "tests/platform/sdk/consent/ConsentFixture.h"

using namespace rl;
using namespace rl::testing;

namespace {

const Color kGame = kPictureGame;  // behind the faces

class ConsentFormPictureTest : public ConsentTest {
protected:
    void SetUp() override {
        std::string error;
        display = CreateHeadlessDisplay(1280, 720, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        ConsentTest::SetUp();
        Renderer::Install(*engine, *display);
        AddPictureCamera();
    }
    void TearDown() override {
        Renderer::Uninstall();
        ConsentTest::TearDown();
        display.reset();
    }
    // The last frame, through a PNG as a player's screenshot is taken.
    TexturePtr Screenshot(const std::string& name) {
        std::string path = folder / name, error;
        EXPECT_TRUE(display->Screenshot(path, error)) << error;
        TexturePtr shot = LoadPngFile(path, error);
        EXPECT_TRUE(shot) << error;
        return shot;
    }

    std::unique_ptr<Display> display;
    TempDir folder;
};

TEST_F(ConsentFormPictureTest, TheFormIsACardOverTheDimmedGame) {
    Configure({{"requirement", "required"}});
    UpdateAndWait();
    ConsentAnswer dismissed;
    ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
    Step(2);
    ASSERT_TRUE(ConsentStandIn::FormShowing());
    TexturePtr shot = Screenshot("form.png");
    ASSERT_TRUE(shot);
#ifdef ROSALUME_CONSENT_FORM_SHOT
    std::string error;
    EXPECT_TRUE(display->Screenshot(ROSALUME_CONSENT_FORM_SHOT, error)) << error;
#endif

    const Color a = sdk::ModalCard::kBackdrop;
    const Color dimmed{kGame.r + (a.r - kGame.r) * a.a, kGame.g + (a.g - kGame.g) * a.a, kGame.b + (a.b - kGame.b) * a.a};
    EXPECT_COLOR(shot->GetPixel(4, 4), dimmed);
    EXPECT_COLOR(shot->GetPixel(1275, 715), dimmed);

    Rect consent = *ConsentStandIn::FormButtonRect(true), reject = *ConsentStandIn::FormButtonRect(false);
    // The card between the choices and below them, then the backdrop again
    // beyond the card's margin.
    const int between = static_cast<int>((consent.x + consent.w + reject.x) / 2), middle = static_cast<int>(consent.Center().y);
    EXPECT_COLOR(shot->GetPixel(between, middle), sdk::ModalCard::kCardFill);
    EXPECT_COLOR(shot->GetPixel(between, static_cast<int>(consent.y) - 20), sdk::ModalCard::kCardFill);
    EXPECT_COLOR(shot->GetPixel(between, static_cast<int>(consent.y) - 60), dimmed);
    // Each choice's fill, beside its label.
    EXPECT_COLOR(shot->GetPixel(static_cast<int>(consent.x) + 15, static_cast<int>(consent.Center().y)),
                 sdk::ModalCard::ButtonFill(0));
    EXPECT_COLOR(shot->GetPixel(static_cast<int>(reject.x) + 15, static_cast<int>(reject.Center().y)),
                 sdk::ModalCard::ButtonFill(1));

    // The labels and the text for the grown-up are there: dark pixels on
    // the light buttons and on the card above them.
    auto darkPixels = [&](Rect r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y)
            for (int x = static_cast<int>(r.x); x < r.x + r.w; ++x) {
                Color c = shot->GetPixel(x, y);
                if (c.r + c.g + c.b < 1.5f) ++n;
            }
        return n;
    };
    EXPECT_GT(darkPixels(consent), 100) << "the consent label";
    EXPECT_GT(darkPixels(reject), 100) << "the other label";
    EXPECT_GT(darkPixels({consent.x, consent.y + consent.h + 20, reject.x + reject.w - consent.x, 200}), 1000)
        << "the text above the choices";

    EXPECT_TRUE(ConsentStandIn::AnswerForm(true));
    Step();
    TexturePtr after = Screenshot("after.png");
    ASSERT_TRUE(after);
    EXPECT_COLOR(after->GetPixel(4, 4), kGame);
    EXPECT_COLOR(after->GetPixel(640, 360), kGame);
    EXPECT_TRUE(dismissed.came());
}

}  // namespace

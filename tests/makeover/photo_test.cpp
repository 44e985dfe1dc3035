// The photo mode: pictures taken by the photo camera, numbered, saved into
// the gallery album when it may be written, shown with a flash; the storage
// permission check on opening; the backgrounds; and the photo screen as the
// dressing room builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scenes/MenuParts.h"
#include "game/scenes/PhotoScreen.h"
#include "makeover/PhotoCanvasController.h"
#include "platform/android/Permissions.h"
#include "platform/device/Records.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/render/Png.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"
#include "platform/sdk/gallery/Gallery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/render/RenderFixture.h"

using namespace rl;
using namespace rl::sdk;
namespace fs = std::filesystem;
namespace photo = rosalume::photo;

namespace {

// The logged texts are matched as written, spelling included, so a change here has to follow the
// controller's own messages. Neither text contains the other, which lets a test look for one and
// rule out the other. Both contain "permisos", the word the photo screen's test searches for while
// the screen is still hidden.
constexpr const char* kGranted = "El usuario a dado permisos de almacenamiento. No pedir permisos.";
constexpr const char* kAsking =
    "El usuario no a dado permisos de almacenamiento. Pedir permisos de almacenamiento al usuario.";
// The clock set in SetUp gives the date text "12/18/2024 10:05:31"; its slashes become dashes and
// the picture's number follows. Both names carry the same second, so they hold only while the
// frames a test runs before its pictures stay within that second.
const std::string kFirstName = "Rosalume-12-18-2024 10:05:31-1";
const std::string kSecondName = "Rosalume-12-18-2024 10:05:31-2";

// Pure colours that differ in at least one whole channel, so a single pixel tells which object or
// camera it came from.
const Color kBackdrop = Color(0, 0, 1);   // the background shown
const Color kPrincess = Color(1, 0, 0);
const Color kHint = Color(0, 1, 0);       // on a layer the picture leaves out
const Color kStale = Color(1, 1, 0);      // the photo camera's own view, before framing

// The gallery's record holds permission requests as well as saves, so the entries are told apart
// by their "call" field. The count runs from the last Records::Clear(), which SetUp calls before
// each test.
int GallerySaves() {
    int n = 0;
    for (auto& r : Records::Read("gallery"))
        if (r["call"] == "save") ++n;
    return n;
}
// Counts what was asked of the gallery. What was asked of Android is a separate record,
// "permission_requests", and the permission tests check both.
int GalleryRequests() {
    int n = 0;
    for (auto& r : Records::Read("gallery"))
        if (r["call"] == "request") ++n;
    return n;
}

// A world of a blue background and a red princess on their own layers, a
// green hint on a third, the view camera over them, and a photo camera that
// starts looking elsewhere with another size, drawing into a 32 x 18 texture
// (2 pixels a unit once framed like the view).
class PhotoTest : public test::RenderFixture {
protected:
    // Bits 8 and 20 make up the photo mask. Bit 21, the hint's, is added to the view camera's mask
    // only, so the two cameras differ in exactly that layer.
    static constexpr int kPrincessLayer = 8, kBackgroundLayer = 20, kHintLayer = 21;
    static constexpr unsigned kPhotoMask = (1u << kPrincessLayer) | (1u << kBackgroundLayer);
    // Away from the origin, so a picture centred on (0, 0) instead of on the view does not pass by
    // chance.
    static constexpr Vec2 kViewCentre{3, 1};

    // The base fixture comes first because it makes the engine used on the next lines. The
    // permission, gallery and record state is shared by the whole process, so it is reset before
    // the gallery is started on this test's own directory; a setting such as "denied" would
    // otherwise reach the next test.
    void SetUp() override {
        RenderFixture::SetUp();
        // The clock moves with the steps, not with the machine's speed: the
        // names' seconds do not depend on how fast the test runs.
        engine->SetRealtimeFromSteps(true);
        android::Permissions::Reset();
        Gallery::Reset();
        Records::Clear();
        Gallery::Start(gallery.path());
        std::string error;
        ASSERT_TRUE(Clock::Set(*ParseClockSetting("2024-12-18T10:05:31Z", error), error)) << error;
    }
    // The gallery is reset while its temporary directory still exists: the directory is a member
    // of the fixture and goes only when the fixture is destroyed, after TearDown.
    void TearDown() override {
        Gallery::Reset();
        android::Permissions::Reset();
        Clock::Reset();
        RenderFixture::TearDown();
    }

    // The world and a controller on an inactive screen (shown by Open()).
    void Build() {
        BuildBatch batch;
        camFinal = MakeCamera("View camera");
        // The view does see the hint. If taking a picture copied the view's mask along with its
        // size and position, green would appear in the picture and ExpectPicture would fail.
        camFinal->cullingMask = kPhotoMask | (1u << kHintLayer);
        camFinal->transform().SetPosition({kViewCentre.x, kViewCentre.y, -10});

        bgList = GameObject::Create("Backgrounds");
        // Only background 0 starts active, in step with the controller's bgId of 0. The other
        // three are greys of 0.1, 0.2 and 0.3, none of which can pass for the blue one.
        for (int i = 0; i < 4; ++i) {
            auto* bg = MakeSprite("Background " + std::to_string(i), Square(10, 10.f / 20), kViewCentre,
                                  i == 0 ? kBackdrop : Color(0.1f * i, 0.1f * i, 0.1f * i), -10);
            bg->gameObject().SetLayer(kBackgroundLayer);
            bg->gameObject().transform().SetParent(&bgList->transform());
            bg->gameObject().SetActive(i == 0);
        }
        princess = MakeSprite("Princess", Square(10, 5), kViewCentre, kPrincess);
        princess->gameObject().SetLayer(kPrincessLayer);
        // Five units right of the princess. At 2 pixels a unit that is 10 pixels from the
        // picture's middle, so the hint would be at x = 16 + 10 = 26, the pixel ExpectPicture
        // reads.
        auto* hint = MakeSprite("Hint", Square(10, 5), {kViewCentre.x + 5, kViewCentre.y}, kHint, 10);
        hint->gameObject().SetLayer(kHintLayer);

        screenshotRt = RenderTexture::Create(32, 18);
        auto* fotoObject = GameObject::Create("Photo camera");
        camFoto = fotoObject->AddComponent<Camera>();
        camFoto->orthographicSize = 1;
        camFoto->backgroundColor = kStale;
        camFoto->cullingMask = kPhotoMask;
        camFoto->targetTexture = screenshotRt;
        // Far enough from the world that this camera sees nothing but its own yellow background
        // until a picture moves it to the view's place.
        fotoObject->transform().SetPosition({-40, -40, -10});

        screen = GameObject::Create("Photo screen");
        // Made inactive before the controller is added, so the references below, and whatever a
        // test changes after Build(), are in place when Open() first activates it. The permission
        // check runs at that moment.
        screen->SetActive(false);
        flash = GameObject::Create("Flash", screen);
        flash->SetActive(false);
        image = CreateUiObject("Picture", screen)->AddComponent<Image>();

        c = screen->AddComponent<PhotoCanvasController>();
        c->camFoto = camFoto;
        c->camFinal = camFinal;
        c->screenshotRt = screenshotRt;
        c->flashCanvas = flash;
        c->finalImage = image;
        c->bgList = bgList;
    }
    void Open() { screen->SetActive(true); }

    // A press, the frame that draws it and the one after; the saves written.
    void TakePicture() {
        // Save() only begins the picture: the read back, the number and the file come with the
        // following frames. The wait at the end is needed because the tests list and load the
        // album's files straight afterwards.
        c->Save();
        Frame();
        Frame();
        Gallery::WaitForSaves();
    }

    std::string AlbumFile(const std::string& name) const { return gallery / ("Album/" + name + ".png"); }
    // With the error code passed in, a missing Album directory gives an empty list instead of an
    // exception, which the tests that expect no files count on. The sort is needed because a
    // directory is listed in no fixed order; it is by text, so a tenth picture would come before
    // the second.
    std::vector<std::string> AlbumFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(gallery / "Album", ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The picture shows the princess in the middle on the background, and
    // neither the hint nor the photo camera's own view.
    static void ExpectPicture(const Texture& t, const std::string& what) {
        // The failed ASSERTs below leave this function only, and the calling test goes on. The two
        // background points mirror each other about the centre (2 and 29 across, 2 and 15 up), so
        // they cover opposite corners of the picture.
        SCOPED_TRACE(what);
        ASSERT_EQ(t.width(), 32);
        ASSERT_EQ(t.height(), 18);
        EXPECT_COLOR_NEAR(t.GetPixel(16, 9), kPrincess);
        EXPECT_COLOR_NEAR(t.GetPixel(2, 2), kBackdrop);
        EXPECT_COLOR_NEAR(t.GetPixel(29, 15), kBackdrop);
        EXPECT_COLOR_NEAR(t.GetPixel(26, 9), kBackdrop) << "the hint's layer is not in the picture";
    }
    // Returns null when the file cannot be read, after recording the failure. It uses EXPECT
    // because an ASSERT cannot stand in a function that returns a value, so callers test the
    // result before using it.
    TexturePtr LoadSaved(const std::string& name) {
        std::string error;
        TexturePtr t = LoadPngFile(AlbumFile(name), error);
        EXPECT_TRUE(t) << name << ": " << error;
        return t;
    }

    rl::testing::TempDir gallery;
    Camera* camFinal = nullptr;
    Camera* camFoto = nullptr;
    RenderTexturePtr screenshotRt;
    SpriteRenderer* princess = nullptr;
    GameObject* bgList = nullptr;
    GameObject* screen = nullptr;
    GameObject* flash = nullptr;
    Image* image = nullptr;
    PhotoCanvasController* c = nullptr;
};

// ---------------------------------------------------------------- names

TEST(PhotoFileName, DateTextAndCounterMakeTheName) {
    // The text made from the date is also the input of the name, as in the controller's own chain.
    // The cases cover the month standing before the day, leading zeros ("01/02/2025 03:04:05") and
    // a counter of two digits.
    struct Case {
        LocalDate date;
        int counter;
        std::string text, name;
    } cases[] = {
        {{2024, 12, 18, 10, 5, 31}, 3, "12/18/2024 10:05:31", "Rosalume-12-18-2024 10:05:31-3"},
        {{2025, 1, 2, 3, 4, 5}, 1, "01/02/2025 03:04:05", "Rosalume-01-02-2025 03:04:05-1"},
        {{2199, 12, 31, 23, 59, 59}, 12, "12/31/2199 23:59:59", "Rosalume-12-31-2199 23:59:59-12"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(PhotoCanvasController::DateTimeText(k.date), k.text);
        EXPECT_EQ(PhotoCanvasController::PhotoFileName(k.text, k.counter), k.name);
    }
}

// The name is made by replacing characters, not by reading a date, so any text is accepted. In the
// last case "a//b/" becomes "a--b-", and the counter's own dash then gives "a--b--1".
TEST(PhotoFileName, DateTextWithoutSlashesIsUsedUnchanged) {
    EXPECT_EQ(PhotoCanvasController::PhotoFileName("2024.12.18 10.05.31", 7), "Rosalume-2024.12.18 10.05.31-7");
    EXPECT_EQ(PhotoCanvasController::PhotoFileName("18-12-2024 10:05", 2), "Rosalume-18-12-2024 10:05-2");
    // Every slash goes, not only the first.
    EXPECT_EQ(PhotoCanvasController::PhotoFileName("a//b/", 1), "Rosalume-a--b--1");
}

// ---------------------------------------------------------------- pictures

TEST_F(PhotoTest, PicturesAreNumberedSavedAndShowThePrincessOnTheBackground) {
    Build();
    Open();
    TakePicture();
    // Compared after the first picture. The photo camera started with a size of 1 at (-40, -40),
    // so equality here means that the framing was copied.
    EXPECT_EQ(camFoto->orthographicSize, camFinal->orthographicSize) << "the picture copies the view's size";
    EXPECT_EQ(camFoto->transform().position(), camFinal->transform().position()) << "and its position";
    TakePicture();

    // The counter goes up before it is used in the name: it starts at 0, the first picture is
    // number 1, and after two it stands at 2.
    EXPECT_EQ(c->brushCounter, 2);
    EXPECT_EQ(AlbumFiles(), (std::vector<std::string>{kFirstName + ".png", kSecondName + ".png"}));
    for (const std::string& name : {kFirstName, kSecondName})
        if (TexturePtr saved = LoadSaved(name)) ExpectPicture(*saved, name);

    // The last picture is shown, whole, with the flash.
    ASSERT_TRUE(c->lastFotoSprite);
    EXPECT_EQ(image->sprite, c->lastFotoSprite);
    // The sprite wraps the very texture that was read back, not a copy, and its rectangle of 32 x
    // 18 takes in the whole of it.
    EXPECT_EQ(c->lastFotoSprite->texture(), c->texSave);
    EXPECT_EQ(c->lastFotoSprite->rect(), (Rect{0, 0, 32, 18}));
    EXPECT_EQ(c->lastFotoSprite->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(c->lastFotoSprite->pixelsPerUnit(), 100.f);
    EXPECT_EQ(c->texSave->format(), TextureFormat::RGB24);
    ExpectPicture(*c->texSave, "shown");
    EXPECT_TRUE(flash->activeSelf());
}

TEST_F(PhotoTest, TwoPressesInOneFrameKeepTwoPicturesAndTwoNumbers) {
    Build();
    Open();
    ASSERT_TRUE(c->CallMethod("Save"));
    // Save() makes its texture at once, before any frame is drawn, and the next press puts another
    // in texSave. This handle keeps the first one alive. Each press has to read back into its own
    // texture: if both used texSave, the first would stay without its picture.
    TexturePtr first = c->texSave;
    c->Save();
    TexturePtr second = c->texSave;
    ASSERT_NE(first, second);
    Frame();
    Frame();
    Gallery::WaitForSaves();

    EXPECT_EQ(c->brushCounter, 2);
    EXPECT_EQ(AlbumFiles(), (std::vector<std::string>{kFirstName + ".png", kSecondName + ".png"}));
    ExpectPicture(*first, "the first press's own texture is read back");
    ExpectPicture(*second, "the second press's");
    EXPECT_EQ(image->sprite->texture(), second) << "the later picture is the one shown";
    for (const std::string& name : {kFirstName, kSecondName})
        if (TexturePtr saved = LoadSaved(name)) ExpectPicture(*saved, name);
}

TEST_F(PhotoTest, PhotoCameraRestingBetweenPicturesDrawsForTheShotOnly) {
    Build();
    camFoto->SetEnabled(false);
    Open();
    TakePicture();
    if (TexturePtr saved = LoadSaved(kFirstName)) ExpectPicture(*saved, "a resting camera still takes the picture");
    // The camera goes back to the state it was in before the press, rather than being switched off
    // in each case; the second half of the test checks the other state.
    EXPECT_FALSE(camFoto->enabled()) << "it rests again afterwards";

    // One that the scene keeps on stays on.
    camFoto->SetEnabled(true);
    TakePicture();
    EXPECT_TRUE(camFoto->enabled());
}

TEST_F(PhotoTest, RefusedGalleryPermissionStillShowsThePictureAndTheFlashButSavesNothing) {
    // Set after SetUp's reset and before the screen opens, so that the refusal already holds when
    // opening checks the permission.
    Gallery::Configure({{"permission", "denied"}});
    Build();
    Open();
    LogCapture log;
    TakePicture();

    EXPECT_EQ(GallerySaves(), 0);
    EXPECT_TRUE(AlbumFiles().empty());
    // Numbers follow the pictures taken, not the files written, so a refused save still uses one
    // up.
    EXPECT_EQ(c->brushCounter, 1);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite, c->lastFotoSprite);
    ExpectPicture(*image->sprite->texture(), "shown without the permission");
    EXPECT_TRUE(flash->activeSelf());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "PhotoCanvasController")) << "a refusal is not an error of the scene";
}

TEST_F(PhotoTest, ClosingTheScreenBeforeTheReadBackTakesNothing) {
    Build();
    Open();
    c->Save();
    screen->SetActive(false);  // stops the routine
    // The same two frames a normal picture takes, so a routine that outlived the closing would
    // have had time to count, save and show its picture.
    Frame();
    Frame();
    Gallery::WaitForSaves();
    EXPECT_EQ(c->brushCounter, 0);
    EXPECT_TRUE(AlbumFiles().empty());
    EXPECT_FALSE(image->sprite);
}

// Each missing reference is named once and costs only the steps that need it.
TEST_F(PhotoTest, MissingSceneReferencesSkipOnlyWhatNeedsThem) {
    // Without the texture or the photo camera there is no picture, yet the flash still shows.
    // Without the view camera the picture is taken from the photo camera's own place. The last two
    // references cost only the display or the flash.
    struct Case {
        const char* field;
        bool saved, shown, flashed;
    } cases[] = {
        {"screenshotRt", false, false, true},
        {"camFoto", false, false, true},
        {"camFinal", true, true, true},
        {"finalImage", true, false, true},
        {"flashCanvas", true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field);
        // Each case counts its saves from zero. The album keeps its files between cases and each
        // new controller numbers from 1 again, so names can repeat; that is why saves are counted
        // from the records and not from the files.
        Records::Clear();
        Build();
        // A std::string, because comparing two const char pointers with == would compare addresses
        // instead of text.
        const std::string field = k.field;
        if (field == "screenshotRt") c->screenshotRt.reset();
        if (field == "camFoto") c->camFoto.Reset();
        if (field == "camFinal") c->camFinal.Reset();
        if (field == "finalImage") c->finalImage.Reset();
        if (field == "flashCanvas") c->flashCanvas.Reset();
        Open();
        // Started after Open(), so the count below covers the messages of the two pictures and
        // none from the opening.
        LogCapture log;
        TakePicture();
        TakePicture();

        EXPECT_EQ(log.Count("no " + field + " is set"), 1) << "named once over two pictures";
        EXPECT_EQ(GallerySaves(), k.saved ? 2 : 0);
        // The fixture's own pointers to the image, flash and cameras stay valid after the
        // controller's references are cleared, so the result can still be read from the objects
        // themselves.
        EXPECT_EQ(bool(image->sprite), k.shown);
        if (k.shown) {
            EXPECT_EQ(image->sprite, c->lastFotoSprite);
        }
        EXPECT_EQ(flash->activeSelf(), k.flashed);
        if (field == "camFinal") {
            // The photo camera keeps its own framing: 2 units high around (-40, -40).
            EXPECT_EQ(camFoto->orthographicSize, 1.f);
            EXPECT_COLOR_NEAR(c->texSave->GetPixel(16, 9), kStale);
        }
        // The world is removed before the next case builds it again, or two sets of cameras and
        // sprites would draw together. The flash and the image go with the screen, and the
        // backgrounds with their list. The hint is kept in no member, so it is found by name.
        DestroyImmediate(screen);
        DestroyImmediate(bgList);
        DestroyImmediate(&camFoto->gameObject());
        DestroyImmediate(&camFinal->gameObject());
        DestroyImmediate(&princess->gameObject());
        if (GameObject* hint = GameObject::Find("Hint")) DestroyImmediate(hint);
    }
}

// ---------------------------------------------------------------- permission

TEST_F(PhotoTest, OpeningWithThePermissionGrantedAsksForNothing) {
    Build();
    // The check runs inside Open(), so the capture has to exist before it.
    LogCapture log;
    Open();
    Frame();
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Info, kGranted));
    EXPECT_FALSE(log.Contains(kAsking));
    EXPECT_EQ(GalleryRequests(), 0);
    EXPECT_EQ(Records::Count("permission_requests"), 0u);
}

TEST_F(PhotoTest, OpeningWithoutTheStoragePermissionAsksAndroidAndTheGalleryEachTime) {
    android::Permissions::Configure({{"denied", nlohmann::json::array({PhotoCanvasController::kStoragePermission})}, {"answer", "deny"}});
    Build();
    LogCapture log;
    Open();
    // The message and the gallery's request are there as soon as Open() returns. Android's request
    // is read two frames later.
    EXPECT_EQ(log.Count(kAsking), 1);
    EXPECT_FALSE(log.Contains(kGranted));
    EXPECT_EQ(GalleryRequests(), 1);
    Frame();
    Frame();
    auto asked = Records::Read("permission_requests");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["permission"], PhotoCanvasController::kStoragePermission);

    // Shown again after a refusal: asked again.
    screen->SetActive(false);
    Open();
    // The log and the records still hold the first opening, so 2 means one more of each.
    EXPECT_EQ(log.Count(kAsking), 2);
    EXPECT_EQ(GalleryRequests(), 2);
}

// ---------------------------------------------------------------- backgrounds

TEST_F(PhotoTest, NextBackgroundGoesRoundTheFour) {
    Build();
    Open();
    // Lists each active child rather than looking at the expected one, so a previous background
    // left on, or none shown, also fails.
    auto shown = [this] {
        std::vector<int> on;
        for (int i = 0; i < bgList->transform().childCount(); ++i)
            if (bgList->transform().GetChild(i).gameObject().activeSelf()) on.push_back(i);
        return on;
    };
    // From background 0 the steps go up to 3, wrap to 0 and go on to 1, which shows that the list
    // can be gone round more than once.
    for (int expected : {1, 2, 3, 0, 1}) {
        ASSERT_TRUE(c->CallMethod("NextBG"));  // as a button bound by name calls it
        EXPECT_EQ(c->bgId, expected);
        EXPECT_EQ(shown(), std::vector<int>{expected});
    }
}

TEST_F(PhotoTest, NextBackgroundWithoutBackgroundsSaysSoOnceAndDoesNothing) {
    for (bool listMissing : {true, false}) {
        SCOPED_TRACE(listMissing ? "no bgList" : "an empty bgList");
        auto* go = GameObject::Create("Photo");
        auto* ctrl = go->AddComponent<PhotoCanvasController>();
        GameObject* empty = listMissing ? nullptr : GameObject::Create("Empty backgrounds");
        // The first round leaves the reference null and the second gives it an object without
        // children. Each has a message of its own, and two calls must log it once and leave bgId
        // at 0.
        ctrl->bgList = empty;
        LogCapture log;
        ctrl->NextBG();
        ctrl->NextBG();
        EXPECT_EQ(ctrl->bgId, 0);
        EXPECT_EQ(log.Count(listMissing ? "no bgList is set" : "bgList has no backgrounds"), 1);
        DestroyImmediate(go);
        if (empty) DestroyImmediate(empty);
    }
}

// ---------------------------------------------------------------- the screen

class PhotoScreenTest : public PhotoTest {
protected:
    // The screen's controls stand on its safe-area panel.
    Button* ButtonAt(const char* name) {
        Transform* t = parts.canvas->transform().Find(std::string("SafeArea/") + name);
        return t ? t->gameObject().GetComponent<Button>() : nullptr;
    }
    // These tests build the screen through BuildPhotoScreen instead of Build(), so the inherited
    // controller pointer c stays null and parts.controller is used in its place.
    photo::Parts parts;
    int closes = 0;
};

TEST_F(PhotoScreenTest, BuiltHiddenThenTakesAndShowsPicturesFromItsButtons) {
    {
        BuildBatch batch;
        camFinal = MakeCamera("View camera");
        camFinal->transform().SetPosition({kViewCentre.x, kViewCentre.y, -10});
        princess = MakeSprite("Princess", Square(10, 5), kViewCentre, kPrincess);
        princess->gameObject().SetLayer(kPrincessLayer);
        auto* hint = MakeSprite("Hint", Square(10, 5), {kViewCentre.x + 5, kViewCentre.y}, kHint, 10);
        hint->gameObject().SetLayer(kHintLayer);
        camFinal->cullingMask = kPhotoMask | (1u << kHintLayer);
        auto* world = GameObject::Create("World");
        parts = photo::BuildPhotoScreen({world, camFinal, kPhotoMask, kBackgroundLayer, -10, 10, [this] { ++closes; }});
    }
    ASSERT_TRUE(parts.canvas && parts.controller && parts.bgList && parts.camFoto);
    LogCapture log;
    // A whole frame runs while the screen is hidden, so work begun too early would show in the
    // checks below.
    Frame();
    EXPECT_FALSE(parts.canvas->activeSelf());
    EXPECT_FALSE(parts.bgList->activeSelf()) << "the backgrounds show with the screen only";
    EXPECT_FALSE(log.Contains("permisos")) << "nothing is checked before the screen is shown";
    EXPECT_EQ(parts.bgList->transform().childCount(), photo::kBackgroundCount);

    parts.canvas->SetActive(true);
    EXPECT_TRUE(log.Contains(kGranted));
    EXPECT_TRUE(parts.bgList->activeSelf());
    Frame();

    Button* shutter = ButtonAt("Shutter");
    ASSERT_TRUE(shutter);
    shutter->Press();
    Frame();
    Frame();
    Gallery::WaitForSaves();
    TexturePtr saved = LoadSaved(kFirstName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width(), photo::kPictureWidth);
    EXPECT_EQ(saved->height(), photo::kPictureHeight);
    EXPECT_COLOR_NEAR(saved->GetPixel(640, 360), kPrincess);
    // Where the hint is on screen, the picture shows the background.
    Color besideThePrincess = saved->GetPixel(640 + 5 * 80, 360);
    // Five units to the right at 80 pixels a unit is x = 640 + 400 = 1040. Only the hint's green
    // is ruled out, since the background here is a drawing and the test does not fix its colour at
    // that point.
    EXPECT_FALSE(test::Near(besideThePrincess, kHint)) << test::Show(besideThePrincess);
    EXPECT_FALSE(parts.camFoto->enabled());

    Transform* picture = parts.canvas->transform().Find("SafeArea/Polaroid/Picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->gameObject().GetComponent<Image>()->sprite, parts.controller->lastFotoSprite);

    // The flash fades and hides itself within half a second.
    Transform* flashAt = parts.canvas->transform().Find("Flash");
    ASSERT_TRUE(flashAt);
    EXPECT_TRUE(flashAt->gameObject().activeSelf());
    // Its glow is drawn at a quarter of the art's scale each way and
    // stretched over the screen.
    const TexturePtr& glow = flashAt->gameObject().GetComponent<Image>()->sprite->texture();
    // The extra 1 allows for rounding up to a whole pixel.
    EXPECT_LE(glow->height(), rosalume::menu::kDesignHeight * rosalume::menu::ArtScale() / 4 + 1);
    EXPECT_LE(glow->width(), rosalume::menu::kDesignWidth * rosalume::menu::ArtScale() / 4 + 1);
    EXPECT_EQ(RectOf(flashAt->gameObject())->ScreenRect()->w, kWidth) << "over the whole screen";
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(flashAt->gameObject().activeSelf());

    ASSERT_TRUE(ButtonAt("NextBackground"));
    ButtonAt("NextBackground")->Press();
    EXPECT_EQ(parts.controller->bgId, 1);
    EXPECT_TRUE(parts.bgList->transform().GetChild(1).gameObject().activeSelf());
    EXPECT_FALSE(parts.bgList->transform().GetChild(0).gameObject().activeSelf());

    ASSERT_TRUE(ButtonAt("Close"));
    // The button does no more than run the close action, which here just counts. The test
    // therefore hides the canvas itself, and the backgrounds have to follow it although they are
    // not on the canvas.
    ButtonAt("Close")->Press();
    EXPECT_EQ(closes, 1);
    parts.canvas->SetActive(false);
    EXPECT_FALSE(parts.bgList->activeSelf());
}

// Four full-screen pictures, one shown at a time: the first is drawn when the
// screen is built and kept; each other one holds its raster only while it
// shows, and lets go of its memory (the art cache's hold too) when the next
// one is chosen or the screen closes.
TEST_F(PhotoScreenTest, OnlyTheShownBackgroundHoldsItsPicture) {
    // The byte counts below compare the cache with itself, so pictures left by earlier tests must
    // not be in it.
    SvgArt::ClearCache();
    {
        BuildBatch batch;
        camFinal = MakeCamera("View camera");
        auto* world = GameObject::Create("World");
        parts = photo::BuildPhotoScreen({world, camFinal, kPhotoMask, kBackgroundLayer, -10, 10, [] {}});
    }
    auto sprites = [this] {
        std::vector<bool> held;
        for (int i = 0; i < parts.bgList->transform().childCount(); ++i)
            held.push_back(parts.bgList->transform().GetChild(i).gameObject().GetComponent<SpriteRenderer>()->sprite != nullptr);
        return held;
    };
    EXPECT_EQ(sprites(), (std::vector<bool>{true, false, false, false})) << "built";
    const Vec2 firstSize = parts.bgList->transform().GetChild(0).gameObject().GetComponent<SpriteRenderer>()->sprite->size();
    parts.canvas->SetActive(true);
    Frame();
    // The baseline is taken once the screen has been drawn, so it includes the first background
    // and the other art the screen keeps in the cache.
    const size_t oneShown = SvgArt::cachedBytes();
    for (int next : {1, 2, 3, 0}) {
        SCOPED_TRACE(next);
        parts.controller->NextBG();
        Frame();
        // The first entry stays true throughout because that background is kept. For next = 2 the
        // result is true, false, true, false; for next = 0 it is the first alone.
        std::vector<bool> expected{true, false, false, false};
        expected[next] = true;
        EXPECT_EQ(sprites(), expected);
        auto* sr = parts.bgList->transform().GetChild(next).gameObject().GetComponent<SpriteRenderer>();
        ASSERT_TRUE(sr->sprite);
        EXPECT_FALSE(SvgArt::IsPlaceholder(*sr->sprite->texture()));
        // Scaled as it was sized before it was drawn: it covers the view as the first does.
        const Vec3 scale = sr->transform().localScale();
        const Vec3 firstScale = parts.bgList->transform().GetChild(0).localScale();
        // Height in the world is sprite size times scale. The scale was chosen before the picture
        // existed, so the drawn sprite must have the size that was assumed for it.
        EXPECT_NEAR(sr->sprite->size().y * scale.y, firstSize.y * firstScale.y, 1e-3f);
        // The first and the one shown, no more.
        EXPECT_EQ(SvgArt::cachedBytes(), oneShown + (next == 0 ? 0 : sr->sprite->texture()->byteSize()));
    }
    // The loop ended on background 0, so this call shows background 1, one that is not kept.
    parts.controller->NextBG();
    // A weak pointer, so the test does not keep the texture alive itself. It expires only when the
    // sprite, the cache and any other holder have let go.
    std::weak_ptr<Texture> second = parts.bgList->transform().GetChild(1).gameObject().GetComponent<SpriteRenderer>()->sprite->texture();
    parts.canvas->SetActive(false);
    EXPECT_TRUE(second.expired()) << "the screen closed: the picture shown last is gone";
    EXPECT_EQ(sprites(), (std::vector<bool>{true, false, false, false}));
    SvgArt::ClearCache();
}

TEST_F(PhotoScreenTest, BuiltWithoutViewCameraOrCloseActionSaysSoAndStillTakesPictures) {
    LogCapture log;
    {
        BuildBatch batch;
        // With everything left empty the builder must still return a working screen. The log
        // capture starts before this call because both errors come while building.
        parts = photo::BuildPhotoScreen({});
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no view camera"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no close action"));
    ASSERT_TRUE(parts.canvas && parts.controller);
    parts.canvas->SetActive(true);
    ASSERT_TRUE(ButtonAt("Close") && ButtonAt("Shutter"));
    ButtonAt("Close")->Press();
    ButtonAt("Shutter")->Press();
    Frame();
    Frame();
    Gallery::WaitForSaves();
    EXPECT_EQ(GallerySaves(), 1);
    EXPECT_TRUE(fs::exists(AlbumFile(kFirstName)));
    // The controller's own message, logged for the picture, apart from the builder's "no view
    // camera".
    EXPECT_EQ(log.Count("no camFinal is set"), 1);
}

}  // namespace

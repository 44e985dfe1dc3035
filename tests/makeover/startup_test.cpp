// Start-up: the banner, the read-back textures, the chosen princess from the
// game manager, and scene data that is missing or does not fit.
#include "shell/GameManager.h"
#include "tests/makeover/PaintFixture.h"

namespace rl::test {
namespace {

// Tests here fill in the scene fields, links or game manager before the first Frame(), since that
// frame is when start-up reads them. A change made after it would not take part in start-up.
class Startup : public PaintFixture {
protected:
    // A slot with n children, all shown (as a careless scene might leave it).
    GameObject* Slot(const char* name, int n, bool shown) {
        auto* slot = GameObject::Create(name);
        // Children are created in index order, and Shown() reports positions in children(), so the
        // expected numbers in the tests rely on that order.
        for (int i = 0; i < n; ++i) GameObject::Create(std::string(name) + " " + std::to_string(i), slot)->SetActive(shown);
        return slot;
    }
    // Returns the indexes of the active children in ascending order. Comparing the whole list
    // catches an extra child left on as well as the right one missing.
    static std::vector<int> Shown(const Ref<GameObject>& slot) {
        std::vector<int> out;
        for (size_t i = 0; i < slot->children().size(); ++i)
            if (slot->children()[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    // Only the body slot starts with its children shown, so a test can tell whether start-up
    // cleared a slot. In the hidden slots, a child that is shown afterwards must have been
    // switched on by start-up. Both renderers start without a sprite, so a null sprite later means
    // nothing was assigned.
    void Slots() {
        c->bodyZone = Slot("bodyZone", 3, true);
        c->eye1Zone = Slot("eye1Zone", 3, false);
        c->eye2Zone = Slot("eye2Zone", 3, false);
        c->eyebrowZone = Slot("eyebrowZone", 2, false);
        c->hairZone = Slot("hairZone", 3, false);
        c->dressZone = Slot("dressZone", 3, false);
        c->facemakeupCoverSR = GameObject::Create("Cover")->AddComponent<SpriteRenderer>();
        c->handskinSR = GameObject::Create("Hand skin")->AddComponent<SpriteRenderer>();
        // Three sprites in each list match the three body children, so skins 0 to 2 are valid for
        // the body, the cover and the hands alike.
        for (int i = 0; i < 3; ++i) {
            c->faceMakeUpCover.push_back(White(2, 2, 1));
            c->handskins.push_back(White(2, 2, 1));
        }
    }
};

TEST_F(Startup, AsksForTheBannerAndMakesTheReadBackTexturesOnce) {
    int banners = 0;
    // The lambda refers to the local counter, so the link must not be called once this test body
    // has ended.
    MakeoverLinks::showBanner = [&] { ++banners; };
    LogCapture log;
    Frame();
    // The second frame would raise both counts to 2 if start-up ran again.
    Frame();
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(log.Count("SHOW BANNER!!!!!!!!!!!!"), 1);
    for (const TexturePtr& t : {c->texEyes, c->texLashes, c->texLips}) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), kRt);
        EXPECT_EQ(t->height(), kRt);
        EXPECT_TRUE(t->hasAlpha());
    }
    ASSERT_TRUE(c->texFace);
    EXPECT_FALSE(c->texFace->hasAlpha());
    // ASSERT ends the test here if the count is wrong, whereas the alpha checks below are
    // independent of one another and may each fail.
    ASSERT_EQ(c->texNails.size(), 5u);
    for (const TexturePtr& t : c->texNails) EXPECT_TRUE(t->hasAlpha());

    // Each bake gives a new sprite over the same texture.
    const Texture* lips = c->texLips.get();
    Arm(BS::LipsMakeUp);
    // Two complete strokes, so that reuse is checked across repeated bakes and not just after the
    // first.
    for (int i = 0; i < 2; ++i) {
        Press({2, -1});
        Lift();
        Frame();
    }
    EXPECT_EQ(c->texLips.get(), lips);
}

TEST_F(Startup, ShowsThePrincessChosenInTheGameManager) {
    Slots();
    auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // The skin number drives three things: the body child, the face cover and the hand skin. The
    // eye number drives both eye slots. Brows use 0 to show that zero is a real choice and not
    // taken as "none".
    gm->skinToLoad = 2;
    gm->eyeToLoad = 1;
    gm->browsToLoad = 0;
    gm->hairToLoad = 2;
    gm->dressToLoad = 1;
    Frame();
    EXPECT_EQ(Shown(c->bodyZone), std::vector<int>{2}) << "the body slot is cleared first";
    EXPECT_EQ(Shown(c->eye1Zone), std::vector<int>{1});
    EXPECT_EQ(Shown(c->eye2Zone), std::vector<int>{1});
    EXPECT_EQ(Shown(c->eyebrowZone), std::vector<int>{0});
    EXPECT_EQ(Shown(c->hairZone), std::vector<int>{2});
    EXPECT_EQ(Shown(c->dressZone), std::vector<int>{1});
    EXPECT_EQ(c->facemakeupCoverSR->sprite, c->faceMakeUpCover[2]);
    EXPECT_EQ(c->handskinSR->sprite, c->handskins[2]);
}

TEST_F(Startup, WithoutAGameManagerThePrincessKeepsTheScenesLook) {
    Slots();
    Frame();
    // The body slot is cleared only when there is a look to apply. Clearing it regardless would
    // leave this list empty.
    EXPECT_EQ(Shown(c->bodyZone), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Shown(c->eye1Zone).empty());
    EXPECT_FALSE(c->facemakeupCoverSR->sprite);
}

TEST_F(Startup, IndexOutsideASlotIsLoggedAndSkipped) {
    Slots();
    // The link supplies a look without a GameManager object. Its first number is the skin: 7 is
    // past the three body children and also past the three covers.
    MakeoverLinks::princess = [] { return PrincessLook{7, 1, 0, 1, 1}; };
    LogCapture log;
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "bodyZone has no child 7"));
    // The slot is cleared even though the index has no child, so the result is no body at all, not
    // the scene's 0, 1, 2. The bad skin does not stop the eyes from being set.
    EXPECT_TRUE(Shown(c->bodyZone).empty());
    EXPECT_EQ(Shown(c->eye1Zone), std::vector<int>{1});
    EXPECT_FALSE(c->facemakeupCoverSR->sprite);
}

TEST_F(Startup, SkinWithoutASpriteIsLoggedOnceAndTheRenderersKeepTheirs) {
    struct Case {
        const char* name;
        int skin;
        int covers, handSkins;  // sprites in each list
        bool nullCover;         // the cover list has an empty item at the skin
        bool coverKept, handKept;
    };
    // Each list is checked by itself. With skin 2, three covers and two hand skins, the cover has
    // an item at index 2 and changes, while the hands have only 0 and 1 and keep the scene's
    // sprite. A null item counts as missing, just like an index out of range.
    const Case cases[] = {
        {"past both lists", 7, 3, 3, false, true, true},
        {"negative", -1, 3, 3, false, true, true},
        {"past the shorter list only", 2, 3, 2, false, false, true},
        {"an empty item", 1, 3, 3, true, true, false},
        {"in both lists", 2, 3, 3, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new controller for each case, because start-up runs once per controller and must see
        // this case's lists and skin.
        auto* p = GameObject::Create(std::string("Princess ") + k.name)->AddComponent<PrincessPaintController>();
        const SpritePtr sceneCover = White(2, 2, 1), sceneHand = White(2, 2, 1);
        p->facemakeupCoverSR = GameObject::Create("Cover")->AddComponent<SpriteRenderer>();
        p->handskinSR = GameObject::Create("Hand skin")->AddComponent<SpriteRenderer>();
        p->facemakeupCoverSR->sprite = sceneCover;
        p->handskinSR->sprite = sceneHand;
        for (int i = 0; i < k.covers; ++i) p->faceMakeUpCover.push_back(White(2, 2, 1));
        for (int i = 0; i < k.handSkins; ++i) p->handskins.push_back(White(2, 2, 1));
        // Needs a skin inside the cover list, so a row with nullCover must not use a negative or
        // too large skin.
        if (k.nullCover) p->faceMakeUpCover[k.skin] = nullptr;
        MakeoverLinks::princess = [skin = k.skin] { return PrincessLook{skin, 0, 0, 0, 0}; };
        LogCapture log;
        Frame();
        // A warning repeated per frame would be counted twice here.
        Frame();
        const std::string cover = fmt::format("faceMakeUpCover has no sprite for skin {}", k.skin);
        const std::string hand = fmt::format("handskins has no sprite for skin {}", k.skin);
        EXPECT_EQ(log.Count(cover), k.coverKept ? 1 : 0);
        EXPECT_EQ(log.Count(hand), k.handKept ? 1 : 0);
        if (k.coverKept) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "facemakeupCoverSR keeps its sprite"));
            EXPECT_EQ(p->facemakeupCoverSR->sprite, sceneCover);
        } else {
            // Indexing is valid because coverKept is false only in rows whose skin lies inside the
            // list. A new row must keep to that, and likewise for handKept.
            EXPECT_EQ(p->facemakeupCoverSR->sprite, p->faceMakeUpCover[k.skin]);
        }
        if (k.handKept) EXPECT_EQ(p->handskinSR->sprite, sceneHand);
        else EXPECT_EQ(p->handskinSR->sprite, p->handskins[k.skin]);
    }
}

TEST_F(Startup, NothingChosenYetPaintsNothingAndFaceMakeupSaysSoOnce) {
    // The colour zones show no child and no face makeup is chosen.
    EXPECT_EQ(c->makeUpId, -1);
    // Builds a zone whose layers are all hidden, which is how the controller sees that no colour
    // has been chosen.
    auto zone = [](const char* name, std::vector<GameObject*> layers) {
        auto* z = GameObject::Create(name);
        for (auto* layer : layers) {
            layer->transform().SetParent(&z->transform(), true);
            layer->SetActive(false);
        }
        return z;
    };
    c->lipsZone = zone("lipsZone", {&lipsLayer->gameObject()});
    c->makeUpEyesZone = zone("makeUpEyesZone", {&eyeLayer->gameObject()});
    c->eyelashesZone = zone("eyelashesZone", {GameObject::Create("Mascara 0"), GameObject::Create("Mascara 1")});
    LogCapture log;
    Frame();
    // Taken after start-up, so the comparison below measures only what the strokes change.
    const auto untouched = ReadView();

    struct Case {
        BS status;
        Vec2 at;
    };
    // Face makeup is armed twice, at two places, so the single message expected below also covers
    // arming it again.
    for (Case k : {Case{BS::LipsMakeUp, {2, -1}}, Case{BS::EyeMakeUp, {-3, 1.75f}}, Case{BS::RimelMakeUp, {-3, 1.75f}},
                   Case{BS::FaceMakeUp, {-3, -3}}, Case{BS::FaceMakeUp, {2, -1}}}) {
        SCOPED_TRACE(ToString(k.status));
        Arm(k.status);
        Press(k.at);
        Move(k.at + Vec2{0.8f, 0.2f});
        Lift();
        Frame();
        const auto view = ReadView();
        // Adds one for each pixel that differs beyond the tolerance of Near(), giving one failure
        // with a total instead of one per pixel.
        int changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) changed += !Near(view->GetPixel(x, y), untouched->GetPixel(x, y));
        EXPECT_EQ(changed, 0);
    }
    EXPECT_TRUE(Names(c->maskMakeupPoint.Get()).empty());
    EXPECT_FALSE(c->rederFaceVisible->sprite) << "the visible face keeps what it showed";
    EXPECT_EQ(log.Count("face makeup armed with none chosen (makeUpId -1)"), 1);
    EXPECT_TRUE(c->renderMaskLips->sprite) << "the other features bake as usual";

    // Face makeup armed on top of lipstick pieces left at the finger: the
    // face stroke that cannot start moves none of them.
    Hover({1, -1.5f});
    // Lipstick is set up first so that its pieces exist at x = 1 when face makeup takes over. The
    // drag then goes to x = 3, so a piece that followed the finger would fail the check on x by
    // about 2.
    c->SetUpBrush(BS::LipsMakeUp, 0);
    c->SetUpBrush(BS::FaceMakeUp, 0);
    Press({1, -1.5f});
    Move({3, -0.5f});
    EXPECT_FALSE(c->instMaskDot);
    for (auto& piece : c->maskLipsPoint->children()) EXPECT_NEAR(piece->transform().position().x, 1, 1e-3);
}

TEST_F(Startup, RenderTexturesOfAnotherSizeAreReportedAndBakesKeepToTheCommonSize) {
    c->rtLips = RenderTexture::Create(kRt / 2, kRt / 2);
    LogCapture log;
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "paint render textures differ in size"));
    // The texture keeps the full kRt size even though rtLips is half of that, so its size does not
    // come from rtLips.
    EXPECT_EQ(c->texLips->width(), kRt);
    Arm(BS::LipsMakeUp);
    Press({2, -1});
    Lift();
    Frame();
    EXPECT_TRUE(c->renderMaskLips->sprite) << "the bake still ran, cut to what both have";
}

TEST_F(Startup, MissingSceneDataIsReportedAndNothingCrashes) {
    c->rtEyes = nullptr;
    c->maskLipsPair.clear();
    c->trailMakeUps.clear();
    // A face makeup is chosen here, so the stroke gets past the "none chosen" case and reaches the
    // empty trail list.
    c->makeUpId = 0;
    LogCapture log;
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "rtEyes is not set"));
    // One missing render texture is enough to leave the lips texture uncreated as well, although
    // rtLips was not touched.
    EXPECT_FALSE(c->texLips);

    struct Case {
        BS status;
        const char* message;
    };
    for (Case k : {Case{BS::LipsMakeUp, "lipstick has no mask point or templates"},
                   Case{BS::FaceMakeUp, "no face makeup trail 0"},
                   Case{BS::EyeMakeUp, "EyeMakeUp bake skipped"}}) {
        SCOPED_TRACE(ToString(k.status));
        // Drops messages from start-up and earlier cases, so the count belongs to this feature
        // alone.
        log.Clear();
        Arm(k.status);
        Press({2, -1});
        Move({3, -1});
        Lift();
        Frame();
        // A second stroke without arming again: a message given per stroke would be counted twice.
        Press({2, -1});
        Lift();
        Frame();
        EXPECT_EQ(log.Count(k.message), 1) << "said once, not at every stroke";
    }
    // A nail touched before any polish was armed, with no nail templates.
    c->maskNailsDot.clear();
    log.Clear();
    Arm(BS::NailsMakeUp, 0);
    Press(NailCentre(0));
    nails[0]->Touch();
    Frame();
    // The touched nail is still recorded as the active one, even though there is no template to
    // paint it with.
    EXPECT_EQ(c->activeNailId, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "nail polish has no mask point or templates"));
}

}  // namespace
}  // namespace rl::test

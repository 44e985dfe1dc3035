// Remote configuration and the cross-promotion offer: the fetch marks remote
// configuration ready, the offer's picture comes from a local web server,
// and everything that goes wrong on the way keeps the built-in offer.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"
#include "services/RemoteButton.h"
#include "tests/platform/net/LocalServer.h"
#include "tests/platform/net/Pictures.h"
#include "tests/services/ServicesFixture.h"

using namespace rl;
using nlohmann::json;
using rl::test::LocalServer;
using rl::testing::ServicesWorld;

namespace {

// The two links differ, so a button's link alone tells which offer it has taken.
constexpr const char* kBuiltInLink = "https://example.com/built-in-offer";
constexpr const char* kRemoteLink = "https://example.com/remote-offer";

// The managers' object as a scene sets it up, and a cross-promotion button.
struct OfferWorld : ServicesWorld {
    FirebaseManager* analytics;
    RemoteConfigManager* remote;
    SpritePtr builtIn;

    // The given section is merged over the fixture's defaults by the base class before the
    // managers are created.
    explicit OfferWorld(json firebase) : ServicesWorld(std::move(firebase)) {
        // Lives to the end of the constructor, so the managers wake with the built-in offer and
        // the limits below already in place.
        BuildBatch batch;
        GameObject* object = GameObject::Create("Services");
        analytics = object->AddComponent<FirebaseManager>();
        remote = object->AddComponent<RemoteConfigManager>();
        builtIn = Sprite::Create(Texture::Create(4, 4));
        builtIn->name = "built-in offer";
        remote->m_defaultCrossPromoImage_Android = builtIn;
        remote->m_defaultCrossPromoLink_Android = kBuiltInLink;
        // Half a second keeps the case of the silent server short.
        remote->m_imageTimeoutSeconds = 0.5f;
        remote->m_imageMaxBytes = 16 * 1024;
    }

    // Fields set before the button wakes, as a scene builder does.
    RemoteButton* AddButton(bool active = true) {
        BuildBatch batch;
        GameObject* object = CreateUiObject("CrossPromo", nullptr);
        // Switched off before the components are added, so a hidden button has not been active
        // when a test first shows it.
        if (!active) object->SetActive(false);
        auto* image = object->AddComponent<Image>();
        auto* button = object->AddComponent<RemoteButton>();
        button->img = image;
        return button;
    }
    static const SpritePtr& Shown(const RemoteButton* b) { return b->img->sprite; }

    // Waits for the fetch of the values, not for the picture, which is requested afterwards; tests
    // that need the picture go on to wait for m_crossPromoInfoLoaded.
    bool Ready() {
        return StepUntil([&] { return analytics->isRemoteReady_.load(); });
    }
};

// Puts the values under the "remote" key of the firebase section: {"a": "1"} becomes {"remote":
// {"a": "1"}}.
json RemoteValues(json values) { return {{"remote", std::move(values)}}; }

class CrossPromotion : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running. No route is set for /missing.png,
    // which serves as the 404 below.
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "cannot listen on 127.0.0.1";
        server.Route("/offer.png", [](LocalServer::Exchange& ex) { ex.Reply(200, rl::test::PngOf(24, 12), "image/png"); });
        // 3020 bytes, well below the 16384 allowed, and labelled as a picture, so that the refusal
        // can come neither from the size nor from the content type.
        server.Route("/garbage.png", [](LocalServer::Exchange& ex) {
            ex.Reply(200, std::string(3000, '\x5a') + "not a picture at all", "image/png");
        });
        // Past the manager's 16 KiB: a picture that size is not an offer.
        server.Route("/huge.png", [](LocalServer::Exchange& ex) {
            // Starts with the same picture that /offer.png delivers; the 65536 bytes added behind
            // it make the size the reason to refuse it.
            std::string png = rl::test::PngOf(24, 12);
            ex.Reply(200, png + std::string(64 * 1024, '\0'), "image/png");
        });
        // Says nothing until the client gives up.
        server.Route("/slow.png", [](LocalServer::Exchange& ex) { ex.HoldUntilClientGone(); });
    }
    LocalServer server;
};

// Each way the picture can arrive, or not: only a real picture replaces the
// built-in offer, and each failure says so once in the log.
TEST_F(CrossPromotion, OnlyAPictureThatArrivesWholeReplacesTheBuiltInOffer) {
    struct Case {
        const char* what;
        const char* path;
        bool replaces;
    } cases[] = {
        {"a picture", "/offer.png", true},
        {"a 404", "/missing.png", false},
        {"bytes that are not a picture", "/garbage.png", false},
        {"an over-size body", "/huge.png", false},
        {"a slow answer past the time-out", "/slow.png", false},
        // Remote values come from outside: an address that is not the web
        // never reaches a file or a program.
        {"a local file", "file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // A path starting with a slash is served by the local server and gets its address;
        // anything else is passed on as a full address.
        const bool web = c.path[0] == '/';
        const std::string url = web ? server.Url(c.path) : c.path;
        OfferWorld w(RemoteValues({{"cross_promo_img_android", url}, {"cross_promo_url_android", kRemoteLink}}));
        RemoteButton* button = w.AddButton();
        w.Step();
        // Before the values arrive, the button must already show the built-in offer, whatever the
        // case.
        EXPECT_EQ(OfferWorld::Shown(button), w.builtIn);
        EXPECT_EQ(button->link, kBuiltInLink);
        ASSERT_TRUE(w.Ready());

        // Either outcome ends the wait: the loaded flag on success, the logged warning on failure.
        // Waiting for the flag alone would run each failing case into the frame limit.
        ASSERT_TRUE(w.StepUntil([&] { return w.remote->m_crossPromoInfoLoaded || log.Contains("Web: picture"); }));
        // A few more frames, so that a repeated request or a second warning would be counted
        // below.
        w.Step(3);
        // The server is shared by all the cases, but each uses a path of its own, so the count
        // belongs to this case. The file address must not reach the server at all.
        EXPECT_EQ(server.Count("request " + std::string(c.path)), web ? 1 : 0) << "one request, no retry";
        if (c.replaces) {
            ASSERT_TRUE(w.remote->m_crossPromoInfoLoaded);
            const SpritePtr& sprite = OfferWorld::Shown(button);
            ASSERT_TRUE(sprite);
            // The very same sprite, not a copy, on a button that stayed active throughout.
            EXPECT_EQ(sprite, w.remote->m_crossPromoSprite) << "the shown button switches at once";
            EXPECT_EQ(sprite->texture()->name, url) << "the dump names the picture by its address";
            EXPECT_EQ(sprite->texture()->width(), 24);
            EXPECT_EQ(sprite->rect().w, 24);
            EXPECT_EQ(sprite->rect().h, 12);
            EXPECT_EQ(sprite->pivot().x, 0);
            EXPECT_EQ(sprite->pivot().y, 0);
            EXPECT_EQ(button->link, kRemoteLink);
            EXPECT_EQ(log.Count("Web: picture"), 0);
        } else {
            EXPECT_FALSE(w.remote->m_crossPromoInfoLoaded);
            EXPECT_EQ(OfferWorld::Shown(button), w.builtIn);
            EXPECT_EQ(button->link, kBuiltInLink);
            // Counts every line of warning level or above, not just those about the picture, so an
            // unexpected complaint from elsewhere fails the case too.
            int warnings = 0;
            for (auto& line : log.Lines())
                if (line.level >= LogLevel::Warning) {
                    ++warnings;
                    EXPECT_NE(line.text.find(url), std::string::npos) << "names the address: " << line.text;
                }
            EXPECT_EQ(warnings, 1) << "logged once";
        }
    }
}

// Without a "remote" section both keys keep the text "DEFAULT". Readiness still comes, but the
// offer must not count as loaded.
TEST_F(CrossPromotion, AnAddressLeftAtDefaultAsksNothingOfTheWeb) {
    OfferWorld w(json::object());
    RemoteButton* button = w.AddButton();
    ASSERT_TRUE(w.Ready()) << "remote configuration is ready with its defaults";
    w.Step(10);
    EXPECT_EQ(w.remote->crossPromoImageUrl(), "DEFAULT");
    EXPECT_FALSE(w.remote->m_crossPromoInfoLoaded);
    EXPECT_EQ(OfferWorld::Shown(button), w.builtIn);
    EXPECT_EQ(button->link, kBuiltInLink);
}

// The arrival of the picture alone decides the switch: the link is then taken from the
// configuration even when it holds just the default text, and the built-in link is given up.
TEST_F(CrossPromotion, ARemotePictureWithoutItsLinkKeyLinksToTheDefaultText) {
    OfferWorld w(RemoteValues({{"cross_promo_img_android", server.Url("/offer.png")}}));
    RemoteButton* button = w.AddButton();
    ASSERT_TRUE(w.Ready());
    ASSERT_TRUE(w.StepUntil([&] { return w.remote->m_crossPromoInfoLoaded; }));
    EXPECT_EQ(OfferWorld::Shown(button), w.remote->m_crossPromoSprite);
    EXPECT_EQ(button->link, "DEFAULT");
}

TEST_F(CrossPromotion, AButtonShownAfterTheOfferLoadedStartsWithIt) {
    OfferWorld w(RemoteValues({{"cross_promo_img_android", server.Url("/offer.png")}, {"cross_promo_url_android", kRemoteLink}}));
    RemoteButton* button = w.AddButton(false);
    ASSERT_TRUE(w.Ready());
    ASSERT_TRUE(w.StepUntil([&] { return w.remote->m_crossPromoInfoLoaded; }));
    EXPECT_NE(OfferWorld::Shown(button), w.remote->m_crossPromoSprite) << "a hidden button does not listen";
    // No step follows before the checks, so switching the object on must itself bring in the
    // loaded offer.
    button->gameObject().SetActive(true);
    EXPECT_EQ(OfferWorld::Shown(button), w.remote->m_crossPromoSprite);
    EXPECT_EQ(button->link, kRemoteLink);

    // Shown, hidden and shown again: still the remote offer, and no second
    // listener left behind.
    button->gameObject().SetActive(false);
    button->gameObject().SetActive(true);
    // Zero, not one: with the offer already loaded, a button being shown takes it directly and
    // leaves no listener on the event.
    EXPECT_EQ(RemoteConfigManager::OnRemoteConfigReady.Count(), 0u);
}

TEST_F(CrossPromotion, PressingOpensTheLinkItShows) {
    Device::Reset();
    Records::Clear();
    std::vector<std::vector<std::string>> opened;
    // Reports success without starting a program, so the press opens no browser on the machine
    // that runs the test.
    Device::SetSpawner([&](const std::vector<std::string>& argv, std::string&) {
        opened.push_back(argv);
        return true;
    });
    OfferWorld w(json::object());
    RemoteButton* button = w.AddButton();
    w.Step();
    // Called directly, without a pointer or event system; the address is then read back from the
    // device's records.
    button->PressButton();
    auto records = Records::Read("opened_urls");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["url"], kBuiltInLink);
    // The spawner holds a reference to `opened`, so the device is reset before that list goes out
    // of scope.
    Device::Reset();
}

TEST(RemoteConfig, OnlyACompletedFetchMarksRemoteConfigurationReady) {
    struct Case {
        const char* fetch;
        bool ready;
    } cases[] = {{"completed", true}, {"faulted", false}, {"cancelled", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fetch);
        LogCapture log;
        // The delay of 0.2 s keeps the fetch open when "initRemote" is logged, so that the check
        // for not being ready yet has something to observe.
        OfferWorld w(json{{"fetch", c.fetch}, {"fetch_after_s", 0.2}, {"remote", {{"AdSettings", {{"ads", true}}}}}});
        ASSERT_TRUE(w.StepUntil([&] { return log.Contains("initRemote"); }));
        EXPECT_FALSE(w.analytics->isRemoteReady_) << "not before the fetch ends";
        // The result is ignored on purpose. A completed fetch ends the wait early; a faulted or
        // cancelled one uses up the 120 frames, two seconds of engine time, to show that readiness
        // stays away.
        w.StepUntil([&] { return w.analytics->isRemoteReady_.load(); }, 120);
        EXPECT_EQ(w.analytics->isRemoteReady_.load(), c.ready);
        // Completed, the remote values are active; otherwise only defaults.
        const std::string adSettings = sdk::firebase::FirebaseRemoteConfig::GetValue("AdSettings").StringValue();
        // An object among the remote values is read back as compact JSON text; without a completed
        // fetch the key has no text.
        EXPECT_EQ(adSettings, c.ready ? R"({"ads":true})" : "");
        // This key is not among the remote values, so its default holds in all three cases.
        EXPECT_EQ(sdk::firebase::FirebaseRemoteConfig::GetValue("cross_promo_url_ios").StringValue(), "DEFAULT");
    }
}

TEST(RemoteConfig, AManagerSwitchedOffAndOnAgainStartsOnce) {
    LogCapture log;
    OfferWorld w(json::object());
    w.Step();
    w.remote->gameObject().SetActive(false);
    // Switching the object off must take its listener away; otherwise each further round would add
    // one more.
    EXPECT_EQ(FirebaseManager::OnFirebaseInitialized.Count(), 0u);
    w.remote->gameObject().SetActive(true);
    w.remote->gameObject().SetActive(false);
    w.remote->gameObject().SetActive(true);
    // After two rounds of off and on exactly one listener is left, which is why the start is
    // logged once below.
    EXPECT_EQ(FirebaseManager::OnFirebaseInitialized.Count(), 1u);
    ASSERT_TRUE(w.Ready());
    w.Step(10);
    EXPECT_EQ(log.Count("initRemote"), 1);
}

// The first manager holds the static Instance. A later one neither replaces it nor moves up when
// it is destroyed, so Instance is then null although `later` still exists.
TEST(RemoteConfig, TheFirstManagerRegistersAndLaterOnesStayIdle) {
    OfferWorld w(json::object());
    auto* later = GameObject::Create("Later")->AddComponent<RemoteConfigManager>();
    w.Step();
    EXPECT_EQ(RemoteConfigManager::Instance.Get(), w.remote);
    EXPECT_TRUE(Ref<RemoteConfigManager>(later)) << "a later manager is not destroyed";
    DestroyImmediate(&w.remote->gameObject());
    EXPECT_EQ(RemoteConfigManager::Instance.Get(), nullptr) << "nobody takes the place";
}

}  // namespace

// Analytics and the cross-promotion offer in the whole game: a run whose
// remote values point the offer's picture at a local web server shows that
// picture on the grown-ups' panel, and the data folder's analytics record
// holds the events sent, in the order they were logged.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/render/Png.h"
#include "platform/sdk/Services.h"
#include "services/FirebaseManager.h"
#include "services/RemoteConfigManager.h"
#include "tests/platform/net/LocalServer.h"
#include "tests/platform/net/Pictures.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kOffer = "ParentalGate/Info/CrossPromo/Offer";

// A screen rectangle in image pixels, from the top left.
struct Box {
    double x, y, w, h;
    bool Contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

class CrossPromotionRun : public ::testing::Test {
protected:
    fs::path dir;
    rl::test::LocalServer server;

    void SetUp() override {
        ASSERT_TRUE(server.running()) << "cannot listen on 127.0.0.1";
        server.Route("/offer.png", [](rl::test::LocalServer::Exchange& ex) {
            ex.Reply(200, rl::test::PngOf(64, 64), "image/png");
        });
        dir = fs::path(::testing::TempDir()) / ("rosalume-cross-promotion-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        rl::Services::Reset();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    json Load(const std::string& name) const {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "missing " << name;
        return in ? json::parse(in) : json();
    }
    static json Offer(const json& dump) {
        for (auto& o : dump["objects"])
            if (o["path"] == kOffer) return o;
        ADD_FAILURE() << "no " << kOffer << " in the dump";
        return json::object();
    }
};

std::optional<Box> BoxOf(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path && o["screenRect"].is_object()) {
            const json& r = o["screenRect"];
            return Box{r["x"].get<double>(), r["y"].get<double>(), r["w"].get<double>(), r["h"].get<double>()};
        }
    return std::nullopt;
}

// Of the points on the princess cards that the veil visibly changes, the
// share that shows the veil's tint over the menu seen without it. Points
// under the grown-ups' panel are left out.
double VeiledShare(const json& dump, const std::string& withGate, const std::string& without) {
    std::string error;
    auto a = rl::LoadPngFile(withGate, error), b = rl::LoadPngFile(without, error);
    EXPECT_TRUE(a && b) << error;
    if (!a || !b) return 0;
    std::vector<Box> pictures;
    for (const char* p : {"ParentalGate/Info", "ParentalGate/Info/Close"})
        if (auto box = BoxOf(dump, p)) pictures.push_back(*box);
    const rl::Color veil(0.29f, 0.18f, 0.42f, 1);
    const float alpha = 0.55f;
    int looked = 0, veiled = 0;
    for (int card = 0; card < 8; ++card) {
        auto box = BoxOf(dump, "Canvas/SelectionMenu/Princesses/Content/Princess " + std::to_string(card));
        if (!box) continue;
        // A fine grid: the panel covers the middle of the row, so only the
        // cards' outer parts are seen beside it.
        for (int i = 1; i < 48; ++i)
            for (int j = 1; j < 48; ++j) {
                const double x = box->x + box->w * i / 48, y = box->y + box->h * j / 48;
                if (x < 0 || y < 0 || x >= a->width() || y >= a->height()) continue;
                bool covered = false;
                for (auto& p : pictures) covered |= p.Contains(x, y);
                if (covered) continue;
                const int px = static_cast<int>(x), py = a->height() - 1 - static_cast<int>(y);
                const rl::Color seen = a->GetPixel(px, py), plain = b->GetPixel(px, py);
                const float er = plain.r * (1 - alpha) + veil.r * alpha, eg = plain.g * (1 - alpha) + veil.g * alpha,
                            eb = plain.b * (1 - alpha) + veil.b * alpha;
                if (std::abs(er - plain.r) + std::abs(eg - plain.g) + std::abs(eb - plain.b) < 0.15f) continue;
                ++looked;
                veiled += std::abs(seen.r - er) < 0.06f && std::abs(seen.g - eg) < 0.06f && std::abs(seen.b - eb) < 0.06f;
            }
    }
    EXPECT_GT(looked, 50) << "too few points to judge";
    return looked ? static_cast<double>(veiled) / looked : 0;
}

// The events the game's own callers (the hang tracker, the low-memory
// handler, the rating popup) will send: two logged before the service is
// ready, one after. The same hook holds each frame back a little while the
// offer's picture is on its way, so that a headless run, whose frames are
// much faster than real time, leaves the download the moments it needs.
rl::app::GameDefinition GameWithEvents(bool& loggedEarly, bool& loggedLate) {
    rl::app::GameDefinition game = rosalume::Game();
    auto registerScenes = game.registerScenes;
    game.registerScenes = [registerScenes, &loggedEarly, &loggedLate] {
        registerScenes();
        rl::Engine::Current().AddStageHook(rl::Stage::Input, [&loggedEarly, &loggedLate] {
            rl::FirebaseManager* analytics = rl::FirebaseManager::Instance();
            if (!analytics) return;
            if (!loggedEarly) {
                loggedEarly = !analytics->IsFireBaseReady();
                analytics->LogEvent("ANR", "count", "1");
                analytics->LogEvent("low_memory", {{"memory", "1024"}, {"model", "Desktop"}, {"action", "none"}});
            }
            if (analytics->IsFireBaseReady() && !loggedLate) {
                loggedLate = true;
                analytics->LogEvent("ANR", "count", "2");
            }
            rl::RemoteConfigManager* remote = rl::RemoteConfigManager::Instance.Get();
            if (remote && !remote->m_crossPromoInfoLoaded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    };
    return game;
}

TEST_F(CrossPromotionRun, TheGrownUpsCardShowsTheRemoteOfferAndTheRecordHoldsTheEventsSent) {
    const std::string image = server.Url("/offer.png");
    std::ofstream(dir / "services.json") << json{
        // The service and the script start where the title does: after the
        // launch cover's two seconds on a fresh device.
        {"firebase",
         {{"ready_after_s", 2.5},
          {"fetch_after_s", 0.5},
          {"remote", {{"cross_promo_img_android", image}, {"cross_promo_url_android", "https://example.com/more-games"}}}}}};
    // After the launch cover, a grown-up opens the area and types a birth
    // year to reach the panel.
    std::ofstream(dir / "script.txt") << "at 2.3 tap-object Canvas/Title/SafeArea/Parental\n"
                                         "at 2.35 tap-object ParentalGate/Numeros/Key 1\n"
                                         "at 2.4 tap-object ParentalGate/Numeros/Key 9\n"
                                         "at 2.45 tap-object ParentalGate/Numeros/Key 8\n"
                                         "at 2.5 tap-object ParentalGate/Numeros/Key 5\n"
                                         "at 2.6 dump " + Path("early.json") + "\n"
                                         "at 8 dump " + Path("late.json") + "\n"
                                         "at 8 screenshot " + Path("gate.png") + "\n"
                                         "at 8.1 tap-object ParentalGate/Info/CrossPromo\n"
                                         "at 8.3 tap-object ParentalGate/Info/Close\n"
                                         "at 8.8 screenshot " + Path("menu.png") + "\n"
                                         "at 8.9 quit\n";
    const std::string data = Path("data"), input = Path("script.txt"), services = Path("services.json");
    std::vector<const char*> argv{"rosalume",   "--headless",   "--quiet",  "--scene",       "MainMenu",
                                  "--size",     "640x360",      "--data-dir", data.c_str(), "--services",
                                  services.c_str(), "--input", input.c_str()};
    bool loggedEarly = false, loggedLate = false;
    ASSERT_EQ(rl::app::Run(static_cast<int>(argv.size()), argv.data(), GameWithEvents(loggedEarly, loggedLate)), 0);
    ASSERT_TRUE(loggedEarly) << "the first events were meant to wait for readiness";
    ASSERT_TRUE(loggedLate);

    json early = Offer(Load("early.json"));
    EXPECT_TRUE(early["activeInHierarchy"].get<bool>()) << "the grown-ups' panel is open";
    EXPECT_NE(early["sprite"], image) << "the built-in offer shows until the picture arrives";
    const json lateDump = Load("late.json");
    json late = Offer(lateDump);
    EXPECT_EQ(late["sprite"], image) << "the remote picture, named by its address";
    EXPECT_EQ(server.Count("request /offer.png"), 1);

    std::ifstream record(dir / "data" / "analytics.jsonl");
    ASSERT_TRUE(record) << "no analytics record in the data folder";
    std::vector<json> sent;
    for (std::string line; std::getline(record, line);) sent.push_back(json::parse(line));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], json({{"event", "ANR"}, {"params", {{"count", "1"}}}}));
    EXPECT_EQ(sent[1], json({{"event", "low_memory"}, {"params", {{"memory", "1024"}, {"model", "Desktop"}, {"action", "none"}}}}));
    EXPECT_EQ(sent[2], json({{"event", "ANR"}, {"params", {{"count", "2"}}}}));

    // The offer's button leads to the remote link.
    std::ifstream opened(dir / "data" / "opened_urls.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(opened, line)) << "the offer opened nothing";
    EXPECT_EQ(json::parse(line)["url"], "https://example.com/more-games");

    // By then the title has given way to the princesses, and the grown-ups'
    // veil lies over them too: the drawings on the cards are behind it.
    EXPECT_GE(VeiledShare(lateDump, Path("gate.png"), Path("menu.png")), 0.9);
}

}  // namespace

// Ad revenue forwarding: each paid impression of either network becomes one
// record of the attribution service, and only the first tracker reports.
#include <gtest/gtest.h>

#include "ads/SingularAdImpressionTracker.h"
#include "platform/device/Records.h"
#include "platform/engine/Log.h"
#include "platform/sdk/attribution/Singular.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;
using nlohmann::json;

namespace {

// The engine member is built before the constructor body clears the records, so each new world
// starts with none. Sent reads the stored records anew at each call and so shows the raises made
// so far.
struct RevenueWorld {
    rl::Engine engine;
    RevenueWorld() { rl::Records::Clear(); }
    static std::vector<json> Sent() { return rl::Records::Read("attribution"); }
};

// The amount arrives in millionths: 1500 becomes 1500.f / 1000000.f, the float nearest to 0.0015.
// Widening it to double keeps its rounding error, so the two revenue checks together pin the float
// division.
TEST(AdRevenue, AnAdmobImpressionIsSentInWholeUnitsComputedInSinglePrecision) {
    RevenueWorld w;
    rl::GameObject::Create("Tracker")->AddComponent<SingularAdImpressionTracker>();
    AdsManager::OnPaidEvent_Admob.Raise({rl::sdk::admob::AdValue::PrecisionType::Precise, 1500, "EUR"},
                                        "com.google.ads.mediation.admob.AdMobAdapter");
    ASSERT_EQ(w.Sent().size(), 1u);
    const json r = w.Sent()[0];
    EXPECT_EQ(r["ad_platform"], "Admob");
    EXPECT_EQ(r["currency"], "EUR");
    EXPECT_EQ(r["revenue"].get<double>(), static_cast<double>(1500.f / 1000000.f));
    EXPECT_NE(r["revenue"].get<double>(), 0.0015) << "the single-precision value, widened";
    EXPECT_EQ(r["network_name"], "com.google.ads.mediation.admob.AdMobAdapter");
    // The key is left out, not sent empty. The record is const, and nlohmann's operator[] on a
    // const object needs the key to exist, so absence is asked with contains.
    EXPECT_FALSE(r.contains("ad_unit_id"));
}

TEST(AdRevenue, ALevelPlayImpressionCarriesItsAttributes) {
    struct Case {
        std::optional<double> revenue;
        double sent;
    } cases[] = {{0.0125, 0.0125}, {std::nullopt, 0}};
    for (const Case& c : cases) {
        // A new world per case clears the record of the case before; otherwise the second would
        // find two.
        RevenueWorld w;
        rl::GameObject::Create("Tracker")->AddComponent<SingularAdImpressionTracker>();
        rl::sdk::levelplay::ImpressionData d = adstest::SampleImpression();
        d.instanceId = "inst-3";
        d.placement = "DefaultRewardedVideo";
        d.revenue = c.revenue;
        AdsManager::OnPaidEvent_LevelPlay.Raise(d);
        ASSERT_EQ(w.Sent().size(), 1u);
        // Comparing the whole object makes an extra key fail just as a missing one does. An absent
        // revenue still yields a record, with 0 as its amount.
        EXPECT_EQ(w.Sent()[0], json({{"ad_platform", "IronSource"},
                                     {"currency", "USD"},
                                     {"revenue", c.sent},
                                     {"ad_unit_id", "inst-3"},
                                     {"ad_unit_name", "Bidding"},
                                     {"impression_id", "auction-7"},
                                     {"network_name", "ironsource"},
                                     {"placement_name", "DefaultRewardedVideo"},
                                     {"ad_type", "rewarded_video"}}));
    }
}

// A second tracker removes itself and sends nothing; the first goes on
// reporting while it exists, and a tracker gone reports nothing.
TEST(AdRevenue, OnlyTheFirstTrackerReports) {
    RevenueWorld w;
    auto* first = rl::GameObject::Create("First")->AddComponent<SingularAdImpressionTracker>();
    rl::GameObject* secondObject = rl::GameObject::Create("Second");
    // The Ref turns false once the component is destroyed, which a raw pointer could not show; the
    // check follows one stepped frame.
    rl::Ref<SingularAdImpressionTracker> second(secondObject->AddComponent<SingularAdImpressionTracker>());
    w.engine.Step(0.016f);
    EXPECT_FALSE(second) << "the later component is gone";
    EXPECT_TRUE(rl::GameObject::Find("Second")) << "its object stays";
    AdsManager::OnPaidEvent_Admob.Raise(adstest::SampleAdValue(), "x");
    EXPECT_EQ(w.Sent().size(), 1u);
    EXPECT_EQ(SingularAdImpressionTracker::Instance(), first);
    // The object goes within this call, without a frame step, so the next raise must already find
    // no tracker.
    rl::DestroyImmediate(&first->gameObject());
    AdsManager::OnPaidEvent_Admob.Raise(adstest::SampleAdValue(), "x");
    EXPECT_EQ(w.Sent().size(), 1u);
}

TEST(AdRevenue, TheServiceRefusesBrokenRecords) {
    RevenueWorld w;
    rl::LogCapture log;
    using rl::sdk::attribution::SingularAdData;
    using rl::sdk::attribution::SingularSDK;
    EXPECT_FALSE(SingularSDK::AdRevenue(SingularAdData("", "USD", 1)));
    EXPECT_FALSE(SingularSDK::AdRevenue(SingularAdData("Admob", "", 1)));
    EXPECT_FALSE(SingularSDK::AdRevenue(SingularAdData("Admob", "USD", -1)));
    // NaN compares false with any number, so a plain test for less than zero would let it through.
    EXPECT_FALSE(SingularSDK::AdRevenue(SingularAdData("Admob", "USD", std::nan(""))));
    // Zero is accepted, as the LevelPlay case without a revenue needs.
    EXPECT_TRUE(SingularSDK::AdRevenue(SingularAdData("Admob", "USD", 0)));
    EXPECT_EQ(log.Count("Attribution: an ad-revenue record was refused"), 4);
    EXPECT_EQ(w.Sent().size(), 1u);
}

}  // namespace

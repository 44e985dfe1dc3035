/*
 * Pins the ads code's enumerations, region rule and remote settings, then the behaviour of its
 * event lists. The value tests call plain functions and structs, several of them through tables of
 * input and expected result, and need no engine or running ads manager. The event tests raise
 * directly on the classes, whose lists are static and outlive a test. Listeners must therefore be
 * removed before the locals they capture go away, or a raise in a later test would reach them.
 */
#include <gtest/gtest.h>

#include "ads/AdTypes.h"
#include "ads/AdsManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Optional.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;

namespace {

// Log lines print these names, so each must read exactly as written, and a
// value outside its enumeration must still print something findable.
TEST(AdTypes, EveryValuePrintsItsExactName) {
    struct Case {
        std::string printed, expected;
    };
    // The last three rows cast numbers that no enumerator has, and these print as plain decimals,
    // such as 9 or -1. Nothing here walks the enumerations, so a new enumerator needs its own row.
    const Case cases[] = {
        {ToString(AdNetwork::ADMOB), "ADMOB"},
        {ToString(AdNetwork::LEVELPLAY), "LEVELPLAY"},
        {ToString(AdPhase::NO_ADS), "NO_ADS"},
        {ToString(AdPhase::HIGH_CPM), "HIGH_CPM"},
        {ToString(AdPhase::MEDIUM_CPM), "MEDIUM_CPM"},
        {ToString(AdPhase::NORMAL_CPM), "NORMAL_CPM"},
        {ToString(Region::RUSSIA), "RUSSIA"},
        {ToString(Region::NON_RUSSIA), "NON_RUSSIA"},
        {ToString(BannerType::NONE), "NONE"},
        {ToString(BannerType::NORMAL), "NORMAL"},
        {ToString(BannerType::COLLAPSIBLE), "COLLAPSIBLE"},
        {ToString(AdLogContext::GENERAL), "GENERAL"},
        {ToString(AdLogContext::BANNER), "BANNER"},
        {ToString(AdLogContext::INTERSTITIAL), "INTERSTITIAL"},
        {ToString(AdLogContext::REWARDED), "REWARDED"},
        {ToString(AdLogContext::REWARDED_INTERSTITIAL), "REWARDED_INTERSTITIAL"},
        {ToString(AdLogContext::APP_OPEN_AD), "APP_OPEN_AD"},
        {ToString(AdFormat::BANNER), "BANNER"},
        {ToString(AdFormat::INTERSTITIAL), "INTERSTITIAL"},
        {ToString(AdFormat::REWARDED), "REWARDED"},
        {ToString(AdFormat::REWARDED_INTERSTITIAL), "REWARDED_INTERSTITIAL"},
        {ToString(AdFormat::APP_OPEN_AD), "APP_OPEN_AD"},
        {ToString(AdsManager::ActionsWithANR::NONE), "NONE"},
        {ToString(AdsManager::ActionsWithANR::CHANGE_TO_LEVELPLAY), "CHANGE_TO_LEVELPLAY"},
        {ToString(AdsManager::ActionsWithANR::NOADS), "NOADS"},
        {ToString(AdmobAdsSystem::BannerSize::STANDARD), "STANDARD"},
        {ToString(AdmobAdsSystem::BannerSize::ADAPTIVE), "ADAPTIVE"},
        {ToString(static_cast<AdPhase>(9)), "9"},
        {ToString(static_cast<AdFormat>(-1)), "-1"},
        {ToString(static_cast<AdsManager::ActionsWithANR>(7)), "7"},
    };
    for (auto& c : cases) EXPECT_EQ(c.printed, c.expected);
}

// Pinning the highest number listed for an enumeration catches an insertion before it: a new phase
// ahead of NORMAL_CPM would make that 4. ActionWithANR is a plain int in the remote settings, so a
// renumbering would change what a stored 2 means. APP_OPEN_AD is 5 as a log context but 4 as a
// format, so the two cannot be cast into each other.
TEST(AdTypes, NumbersAreFixed) {
    EXPECT_EQ(static_cast<int>(AdNetwork::LEVELPLAY), 1);
    EXPECT_EQ(static_cast<int>(AdPhase::NORMAL_CPM), 3);
    EXPECT_EQ(static_cast<int>(Region::NON_RUSSIA), 1);
    EXPECT_EQ(static_cast<int>(BannerType::COLLAPSIBLE), 2);
    EXPECT_EQ(static_cast<int>(AdLogContext::APP_OPEN_AD), 5);
    EXPECT_EQ(static_cast<int>(AdFormat::APP_OPEN_AD), 4);
    EXPECT_EQ(static_cast<int>(AdsManager::ActionsWithANR::NOADS), 2);
    EXPECT_EQ(static_cast<int>(AdmobAdsSystem::BannerSize::ADAPTIVE), 1);
    ASSERT_EQ(kAllAdFormats.size(), 5u);
    // Each format sits at the index equal to its number, so the array's order must follow the
    // enumeration's.
    for (size_t i = 0; i < kAllAdFormats.size(); ++i) EXPECT_EQ(static_cast<size_t>(kAllAdFormats[i]), i);
}

// No phase prints as empty text while NO_ADS prints its name, so the two stay distinct in a log
// line.
TEST(AdTypes, OptionalPhasePrintsEmptyOrItsName) {
    EXPECT_EQ(rl::OptionalText(std::optional<AdPhase>{}), "");
    EXPECT_EQ(rl::OptionalText(std::optional<AdPhase>{AdPhase::NO_ADS}), "NO_ADS");
    EXPECT_EQ(rl::OptionalText(std::optional<AdPhase>{AdPhase::MEDIUM_CPM}), "MEDIUM_CPM");
    EXPECT_EQ(rl::OptionalText(std::optional<AdNetwork>{}), "");
    EXPECT_EQ(rl::OptionalText(std::optional<AdNetwork>{AdNetwork::LEVELPLAY}), "LEVELPLAY");
}

TEST(AdTypes, OnlyTheExactCodeRUIsRussia) {
    struct Case {
        std::optional<std::string> code;
        Region expected;
    };
    // Case, surrounding spaces and length all count, and an absent code falls on the non-Russian
    // side. The last row gives its length explicitly because a string built from the bare literal
    // would stop at the zero byte and hold only R.
    const Case cases[] = {
        {"RU", Region::RUSSIA},       {"ru", Region::NON_RUSSIA},  {"Ru", Region::NON_RUSSIA},
        {" RU", Region::NON_RUSSIA},  {"RU ", Region::NON_RUSSIA}, {"RUS", Region::NON_RUSSIA},
        {"ES", Region::NON_RUSSIA},   {"", Region::NON_RUSSIA},    {std::nullopt, Region::NON_RUSSIA},
        {std::string("R\0U", 3), Region::NON_RUSSIA},
    };
    for (auto& c : cases)
        EXPECT_EQ(RegionFromCountryCode(c.code), c.expected) << "code '" << c.code.value_or("<none>") << "'";

    LocationInfo spain("ES", RegionFromCountryCode("ES"));
    EXPECT_EQ(spain._countryCode, "ES");
    EXPECT_EQ(spain._region, Region::NON_RUSSIA);
    // An absent code stays absent and does not turn into an empty string.
    LocationInfo none(std::nullopt, RegionFromCountryCode(std::nullopt));
    EXPECT_FALSE(none._countryCode.has_value());
}

// Seven integer fields are raised to 0 when below it, while 5 and 0 pass unchanged. The other
// three keep their negatives; for NativeAdOrder, -1 is the default, so clamping it would alter an
// untouched setting.
TEST(AdTypes, RemoveNegativesClampsOnlyTheTimesAndTheMemoryLimit) {
    AdsManager::RemoteConfigStructure s;
    s.TimeNoAds = -1;
    s.TimeHighCPM = -100;
    s.TimeMediumCPM = 5;
    s.RAM_Limit_GB = -3;
    s.LowEndTimeNoAds = -2;
    s.LowEndTimeHighCPM = 0;
    s.LowEndTimeMediumCPM = -7;
    s.TimeBetweenFullScreenAds = -4.5f;
    s.ActionWithANR = -1;
    s.NativeAdOrder = -9;
    s.RemoveNegatives();
    EXPECT_EQ(s.TimeNoAds, 0);
    EXPECT_EQ(s.TimeHighCPM, 0);
    EXPECT_EQ(s.TimeMediumCPM, 5);
    EXPECT_EQ(s.RAM_Limit_GB, 0);
    EXPECT_EQ(s.LowEndTimeNoAds, 0);
    EXPECT_EQ(s.LowEndTimeHighCPM, 0);
    EXPECT_EQ(s.LowEndTimeMediumCPM, 0);
    EXPECT_FLOAT_EQ(s.TimeBetweenFullScreenAds, -4.5f);
    EXPECT_EQ(s.ActionWithANR, -1);
    EXPECT_EQ(s.NativeAdOrder, -9);
}

TEST(AdTypes, RemoteSettingsDefaultsAndDeviceClassGetters) {
    AdsManager::RemoteConfigStructure s;
    EXPECT_EQ(s.GetTimeNoAds(false), 100);
    EXPECT_EQ(s.GetTimeHighCPM(false), 100);
    EXPECT_EQ(s.GetTimeMediumCPM(false), 100);
    // True selects the low-end fields. The times are lengths, not end points: with these defaults
    // the phases change at 100, 200 and 300 seconds of play on a high-end device, and at 200, 400
    // and 600 on a low-end one.
    EXPECT_EQ(s.GetTimeNoAds(true), 200);
    EXPECT_EQ(s.GetTimeHighCPM(true), 200);
    EXPECT_EQ(s.GetTimeMediumCPM(true), 200);
    EXPECT_EQ(s.RAM_Limit_GB, 2);
    EXPECT_FLOAT_EQ(s.TimeBetweenFullScreenAds, 30);
    EXPECT_EQ(s.ActionWithANR, 0);
    EXPECT_EQ(s.NativeAdOrder, -1);
}

// Raising with nobody listening is a normal moment (no overlay, no
// forwarder): nothing happens and nothing is written.
TEST(AdEvents, RaisingWithoutListenersDoesNothing) {
    // The capture must exist before the first raise to see a line written by it.
    rl::LogCapture log;
    AdsManager::OnRewardEarned.Raise();
    AdsManager::OnAdPhaseChanged.Raise(AdPhase::HIGH_CPM);
    AdsManager::OnPaidEvent_Admob.Raise(adstest::SampleAdValue(), "x");
    AdmobAdsSystem::OnPaidEvent.Raise(adstest::SampleAdValue(), "x");
    LevelPlayAdsSystem::OnImpressionDataReady.Raise(adstest::SampleImpression());
    LevelPlayAdsSystem::OnAdStateChanged.Raise(AdFormat::BANNER, true);
    EXPECT_TRUE(log.Lines().empty());
}

// The three raisers keep separate lists even for events of the same name.
TEST(AdEvents, EachRaiserHasItsOwnLists) {
    int manager = 0, admob = 0, levelPlay = 0;
    // The counter's address is the key by which Remove later finds the listener.
    AdsManager::OnBannerLoaded.Add(&manager, [&] { ++manager; });
    AdmobAdsSystem::OnBannerLoaded.Add(&admob, [&] { ++admob; });
    LevelPlayAdsSystem::OnBannerLoaded.Add(&levelPlay, [&] { ++levelPlay; });
    AdmobAdsSystem::OnBannerLoaded.Raise();
    // Only the raised list has run; a shared list would have moved the other counters too.
    EXPECT_EQ(std::tie(manager, admob, levelPlay), std::make_tuple(0, 1, 0));
    LevelPlayAdsSystem::OnBannerLoaded.Raise();
    AdsManager::OnBannerLoaded.Raise();
    EXPECT_EQ(std::tie(manager, admob, levelPlay), std::make_tuple(1, 1, 1));
    // The lambdas hold references to this test's locals, so leaving one registered would let a
    // later raise write to a dead variable.
    AdsManager::OnBannerLoaded.Remove(&manager);
    AdmobAdsSystem::OnBannerLoaded.Remove(&admob);
    LevelPlayAdsSystem::OnBannerLoaded.Remove(&levelPlay);
}

}  // namespace

/*
 * Start decides whether this launch is due an ad and hands over to WaitAndHide, which either asks
 * for a loaded ad after a second or lets the cover time out. An ad that loads during the wait
 * takes over through OnAppOpenAdLoaded. Once the cover is up, each path ends in Hide, which drops
 * the remaining listener and timer and calls InitApp.
 */
#include "ads/AppOpenAdLoading.h"

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Settings.h"

namespace Vesperlin {

namespace {

void Call(const AppOpenAdLoading::ActionList& actions) {
    // A copy: an action may change the list it belongs to.
    const auto copy = actions;
    for (auto& a : copy)
        if (a) a();
}

}  // namespace

void AppOpenAdLoading::Awake() {
    if (rl::GameObject* cover = m_loadingObject.Get()) cover->SetActive(false);
}

void AppOpenAdLoading::Start() {
    StopApp();
    AdsManager* ads = AdsManager::Instance();
    if (!ads || !ads->IsUsingAdFormat(AdFormat::APP_OPEN_AD) || !ads->m_checkForAppOpenAdAtStartup) {
        InitApp();
        return;
    }
    ads->m_checkForAppOpenAdAtStartup = false;  // once per run of the app
    const int frequency = ads->GetAppOpenAdFrequency();
    const int n = rl::Settings::GetInt(PP_TIMES_OPENED, 0) + 1;
    // With a frequency of 3 the counter stores 1, then 2, and the third launch is due and stores
    // 0. Zero turns the ads off and must be tested first, as a remainder by zero is undefined.
    const bool due = frequency != 0 && n % frequency == 0;
    rl::Settings::SetInt(PP_TIMES_OPENED, due ? 0 : n);
    rl::Settings::Save();
    bool loaded = false;
    if (due) {
        loaded = ads->IsAppOpenAdLoaded();
        if (!loaded) {
            AdsManager::OnAppOpenAdLoaded.Add(this, &AppOpenAdLoading::OnAppOpenAdLoaded);
            m_listeningLoaded = true;
        }
        AdsManager::OnAppOpenAdClosed.Add(this, &AppOpenAdLoading::OnAppOpenAdClosed);
    }
    // A launch that is not due still shows the cover, for m_maxTimeInSeconds.
    m_waitForAppOpenAdCR = StartCoroutine(WaitAndHide(!due, loaded));
}

void AppOpenAdLoading::OnDestroy() {
    AdsManager::OnAppOpenAdLoaded.Remove(this, &AppOpenAdLoading::OnAppOpenAdLoaded);
    AdsManager::OnAppOpenAdClosed.Remove(this, &AppOpenAdLoading::OnAppOpenAdClosed);
}

rl::Routine AppOpenAdLoading::WaitAndHide(bool isFake, bool appOpenAdLoaded) {
    Show();
    if (!isFake && appOpenAdLoaded) {
        co_await rl::WaitForSeconds(1);
        AskForTheAd();
        co_return;
    }
    co_await rl::WaitForSeconds(m_maxTimeInSeconds);
    if (!isFake && AdsManager::Instance() && m_listeningLoaded) {
        // An ad that loads after the time is up must not open over the running game.
        AdsManager::OnAppOpenAdLoaded.Remove(this, &AppOpenAdLoading::OnAppOpenAdLoaded);
        m_listeningLoaded = false;
    }
    Hide();
}

void AppOpenAdLoading::OnAppOpenAdLoaded() {
    // Otherwise the timeout in WaitAndHide would lift the cover while the ad is being shown.
    if (m_waitForAppOpenAdCR) StopCoroutine(m_waitForAppOpenAdCR);
    m_waitForAppOpenAdCR = {};
    AdsManager::OnAppOpenAdLoaded.Remove(this, &AppOpenAdLoading::OnAppOpenAdLoaded);
    m_listeningLoaded = false;
    AskForTheAd();
}

void AppOpenAdLoading::AskForTheAd() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowAppOpenAd();
    m_release = StartCoroutine(ReleaseIfTheAdNeverOpens());
}

rl::Routine AppOpenAdLoading::ReleaseIfTheAdNeverOpens() {
    // Game time: it stands still while the ad is on screen.
    co_await rl::WaitForSeconds(kReleaseSeconds);
    // Cleared first, so that Hide does not stop the routine it is being called from.
    m_release = {};
    if (covering()) Hide();
}

void AppOpenAdLoading::OnAppOpenAdClosed() { Hide(); }

void AppOpenAdLoading::Show() {
    if (rl::GameObject* cover = m_loadingObject.Get()) cover->SetActive(true);
}

void AppOpenAdLoading::Hide() {
    AdsManager::OnAppOpenAdClosed.Remove(this, &AppOpenAdLoading::OnAppOpenAdClosed);
    // Keeps the fallback from hiding again and calling InitApp a second time.
    if (m_release) StopCoroutine(m_release);
    m_release = {};
    if (rl::GameObject* cover = m_loadingObject.Get()) cover->SetActive(false);
    InitApp();
}

bool AppOpenAdLoading::covering() const {
    const rl::GameObject* cover = m_loadingObject.Get();
    return cover && cover->activeSelf();
}

void AppOpenAdLoading::StopApp() { Call(m_StopApp); }
void AppOpenAdLoading::InitApp() { Call(m_InitApp); }

}  // namespace Vesperlin

#include "ads/AdsDebugger.h"

#include <cmath>
#include <string_view>

#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Vesperlin {

namespace {

constexpr const char* kCloseTag = "</color>";
constexpr double kSecondsPerDay = 86400;

}  // namespace

// ---- lifecycle ----

void AdsDebugger::OnEnable() { AdsManager::OnLogSent.Add(this, &AdsDebugger::OnAdsLog); }

void AdsDebugger::Start() {
    rl::DontDestroyOnLoad(&gameObject());
    // Erasing first drops whatever the log area held before the first run.
    DebugPrint(std::string(rl::Device::ProductName()) + " " + std::string(rl::Device::Version()), true);
}

void AdsDebugger::OnDisable() { AdsManager::OnLogSent.Remove(this, &AdsDebugger::OnAdsLog); }

// ---- operations ----

void AdsDebugger::DebugPrint(std::string text, bool eraseFirst) {
    if (eraseFirst) ClearDebug();
    rl::Text* log = m_debugTexts.Get();
    if (!log) return;  // a template without a log area shows nothing
    log->text += text;
    log->text += kLineSeparator;
}

void AdsDebugger::ClearDebug() {
    if (rl::Text* log = m_debugTexts.Get()) log->text.clear();
}

void AdsDebugger::ForceLowMemory() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ForceLowMemoryEvent();
}

void AdsDebugger::ANR() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ForceANR(ANRButton.Get());
}

// ---- formatting ----

void AdsDebugger::OnAdsLog(const std::string& log, AdLogContext context) {
    const rl::Engine* engine = rl::Engine::CurrentOrNull();
    std::string line = GetTextColorString(AdLogContext::GENERAL);
    line += "[";
    line += GetTimeString(engine ? engine->realtime() : 0);
    line += "] ";
    line += kCloseTag;
    line += GetTextColorString(context);
    line += log;
    line += kCloseTag;
    DebugPrint(std::move(line), false);
}

std::string AdsDebugger::GetTextColorString(AdLogContext context) {
    switch (context) {
        case AdLogContext::BANNER: return "<color=#00FFFF>";
        case AdLogContext::INTERSTITIAL: return "<color=#00FF00>";
        case AdLogContext::REWARDED: return "<color=yellow>";
        case AdLogContext::REWARDED_INTERSTITIAL: return "<color=#FF7F00>";
        case AdLogContext::APP_OPEN_AD: return "<color=#FF80FF>";
        case AdLogContext::GENERAL: break;
    }
    return "<color=white>";
}

std::string AdsDebugger::GetTimeString(double seconds) {
    // Real time since start is never negative; a value that is (or is no
    // number at all) reads as the start rather than as a garbled stamp.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const auto inDay = static_cast<int>(std::fmod(std::floor(seconds), kSecondsPerDay));
    return TimeInt2String(inDay / 3600) + ":" + TimeInt2String(inDay / 60 % 60) + ":" + TimeInt2String(inDay % 60);
}

std::string AdsDebugger::TimeInt2String(int value) {
    if (value > 9) return std::to_string(value);
    if (value >= 0) return "0" + std::to_string(value);
    // The sign goes before the padding ("-07", not "0-7"); the magnitude is
    // taken wide so that the smallest int has one too.
    const long long magnitude = -static_cast<long long>(value);
    return "-" + (magnitude > 9 ? std::to_string(magnitude) : "0" + std::to_string(magnitude));
}

}  // namespace Vesperlin

#pragma once
// Small pieces beside the consent step.
//
// MediatedNetworksUserConsent: where consent is handed to AdMob's mediated
// networks while the AdMob adapter prepares its requests; the networks in
// use take it from the consent service themselves, so it does nothing.
//
// AdSettings: the Audience Network SDK's data-processing options, through
// its Android class "com.facebook.ads.AdSettings".
//
// AndroidNativeSharedPreferences: texts in the app's Android shared
// preferences, through the Android-side class
// "AndroidSharedPreferencesBridge" and the current activity.
#include <string>
#include <vector>

namespace Vesperlin {

class MediatedNetworksUserConsent {
public:
    static void SetConsent() {}
};

class AdSettings {
public:
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions);
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country, int state);
};

class AndroidNativeSharedPreferences {
public:
    // `defaultValue` when the key is absent, or when the bridge fails.
    static std::string GetSharedPreference(const std::string& key, const std::string& defaultValue);
    static void SetSharedPreference(const std::string& key, const std::string& value);
};

}  // namespace Vesperlin

/*
 * Thin static wrappers that look up a Java class by name on each call and invoke one static method
 * on it. Nothing is cached or kept here between calls.
 */
#include "ads/ConsentUtilities.h"

#include <cstdint>

#include "platform/android/JavaBridge.h"

namespace Vesperlin {

using rl::android::JavaClass;
using rl::android::JavaRef;

namespace {
constexpr const char* kAudienceNetworkSettings = "com.facebook.ads.AdSettings";
// Must match the class name on the Android side exactly, as it is resolved only at run time.
constexpr const char* kPreferencesBridge = "AndroidSharedPreferencesBridge";

JavaRef GetContext() { return rl::android::CurrentActivity(); }
}  // namespace

void AdSettings::SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions) {
    JavaClass(kAudienceNetworkSettings).CallStatic("setDataProcessingOptions", {dataProcessingOptions});
}

void AdSettings::SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country, int state) {
    // The casts fix both numbers at 32 bits, the width of a Java int.
    JavaClass(kAudienceNetworkSettings)
        .CallStatic("setDataProcessingOptions",
                    {dataProcessingOptions, static_cast<int32_t>(country), static_cast<int32_t>(state)});
}

std::string AndroidNativeSharedPreferences::GetSharedPreference(const std::string& key, const std::string& defaultValue) {
    // The default goes in twice: the bridge gets it for an absent key, and value_or covers a call
    // that returns nothing.
    return JavaClass(kPreferencesBridge).CallStaticString("getString", {GetContext(), key, defaultValue}).value_or(defaultValue);
}

void AndroidNativeSharedPreferences::SetSharedPreference(const std::string& key, const std::string& value) {
    JavaClass(kPreferencesBridge).CallStatic("saveString", {GetContext(), key, value});
}

}  // namespace Vesperlin

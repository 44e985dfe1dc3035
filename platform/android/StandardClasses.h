#pragma once
// The classes the bridge knows from the start: the platform's
// (java.util.Locale, the activity), the game's Android-side classes
// (SystemControlKRV, AndroidSharedPreferencesBridge) and the ad SDK's
// com.facebook.ads.AdSettings.
#include <functional>
#include <map>
#include <string>

#include "platform/android/JavaBridge.h"

namespace rl::android {

using ClassDefiner = std::function<void(const std::string& name, std::map<std::string, JavaMethod, std::less<>> statics)>;
void DefineStandardClasses(const ClassDefiner& define);

}  // namespace rl::android

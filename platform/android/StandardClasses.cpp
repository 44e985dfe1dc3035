/*
 * Binds the names of Android-side classes to bodies that check their arguments and then call the
 * device, hang watcher, preferences or records code. DefineStandardClasses hands each class to the
 * definer; the bodies run later, when a caller invokes them. On bad arguments a body fills the
 * error text and returns null, with no effect on the code behind it.
 */
#include "platform/android/StandardClasses.h"

#include "platform/android/HangWatcher.h"
#include "platform/android/Permissions.h"
#include "platform/android/SharedPreferences.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"

namespace rl::android {

namespace {

using MethodMap = std::map<std::string, JavaMethod, std::less<>>;

constexpr const char* kActivityClass = "android.app.Activity";

// A method without arguments or result.
JavaMethod Action(void (*fn)()) {
    // Any argument at all is an error, and fn is then not run.
    return [fn](const JavaArgs& args, std::string& error) -> JavaValue {
        if (ArgCount(args, 0, error)) fn();
        return {};
    };
}

JavaRef NewLocale() {
    // Each call builds a new object, but its methods ask Device when called, so a handle held for
    // long still gives the current values.
    MethodMap m;
    m["getCountry"] = [](const JavaArgs& args, std::string& error) -> JavaValue {
        if (!ArgCount(args, 0, error)) return {};
        return Device::Country();
    };
    m["getLanguage"] = [](const JavaArgs& args, std::string& error) -> JavaValue {
        if (!ArgCount(args, 0, error)) return {};
        return Device::LanguageCode();
    };
    m["getDisplayLanguage"] = [](const JavaArgs& args, std::string& error) -> JavaValue {
        if (!ArgCount(args, 0, error)) return {};
        return Device::Language();
    };
    m["toString"] = [](const JavaArgs& args, std::string& error) -> JavaValue {
        if (!ArgCount(args, 0, error)) return {};
        const std::string& country = Device::Country();
        // Language "es" with country "ES" gives "es_ES"; without a country it is just "es", with
        // no underscore.
        return Device::LanguageCode() + (country.empty() ? "" : "_" + country);
    };
    return std::make_shared<JavaObject>("java.util.Locale", std::move(m));
}

// The context argument must be the activity, as on a phone.
bool CheckContext(const JavaArgs& args, std::string& error) {
    if (!args.empty() && IsActivity(args[0])) return true;
    error = "java.lang.NullPointerException: the context argument is not an activity";
    return false;
}

}  // namespace

JavaRef CurrentActivity() {
    MethodMap m;
    m["getPackageName"] = [](const JavaArgs& args, std::string& error) -> JavaValue {
        if (!ArgCount(args, 0, error)) return {};
        return std::string(Device::ApplicationId());
    };
    // Also a new object each time. Activities are therefore recognised by class name, not by
    // comparing handles.
    return std::make_shared<JavaObject>(kActivityClass, std::move(m));
}

bool IsActivity(const JavaValue& v) {
    auto* o = std::get_if<JavaRef>(&v);
    // The middle test is needed because a JavaValue can hold an empty handle, which must not be
    // dereferenced.
    return o && *o && (*o)->className() == kActivityClass;
}

// Runs inside the one-time initialiser of the bridge's class table. Nothing here may make a
// JavaClass or call HasClass directly, as that would enter the initialiser again; inside the
// bodies it is fine.
void DefineStandardClasses(const ClassDefiner& define) {
    define("java.util.Locale", {
        {"getDefault", [](const JavaArgs& args, std::string& error) -> JavaValue {
             if (!ArgCount(args, 0, error)) return {};
             return NewLocale();
         }},
    });

    define("SystemControlKRV", {
        {"create", Action(&HangWatcher::Create)},
        {"start", Action(&HangWatcher::Start)},
        {"forceANR", Action(&HangWatcher::ForceStall)},
    });

    define("AndroidSharedPreferencesBridge", {
        {"getString", [](const JavaArgs& args, std::string& error) -> JavaValue {
             // The count is tested first, so a call with two arguments reports the count even if
             // its context is wrong too.
             if (!ArgCount(args, 3, error) || !CheckContext(args, error)) return {};
             auto* key = ArgString(args, 1, error);
             // Reading stops at the first bad argument. If the third were read anyway, its error
             // would overwrite the one about the key.
             auto* def = key ? ArgString(args, 2, error) : nullptr;
             if (!def) return {};
             return SharedPreferences::GetString(*key, *def);
         }},
        {"saveString", [](const JavaArgs& args, std::string& error) -> JavaValue {
             if (!ArgCount(args, 3, error) || !CheckContext(args, error)) return {};
             auto* key = ArgString(args, 1, error);
             auto* value = key ? ArgString(args, 2, error) : nullptr;
             // The result is dropped: the caller gets null whether or not the save worked, and a
             // failure shows only in the log.
             if (value) SharedPreferences::SaveString(*key, *value);
             return {};
         }},
    });

    define("com.facebook.ads.AdSettings", {
        {"setDataProcessingOptions", [](const JavaArgs& args, std::string& error) -> JavaValue {
             // Two forms exist: the options alone, or the options with both numbers. Two arguments
             // are refused.
             if (args.size() != 1 && args.size() != 3) {
                 error = "expected (String[]) or (String[], Integer, Integer), got " + std::to_string(args.size()) + " argument(s)";
                 return {};
             }
             auto* options = ArgStringArray(args, 0, error);
             if (!options) return {};
             nlohmann::json record = {{"options", *options}};
             if (args.size() == 3) {
                 auto country = ArgInt(args, 1, error);
                 auto state = country ? ArgInt(args, 2, error) : std::nullopt;
                 // One bad number drops the whole call, so no partial record is written. In the
                 // short form, country and state are left out of the record, not set to 0.
                 if (!state) return {};
                 record["country"] = *country;
                 record["state"] = *state;
             }
             Records::Note("data_processing_options", record);
             return {};
         }},
    });
}

}  // namespace rl::android

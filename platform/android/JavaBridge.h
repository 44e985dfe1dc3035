#pragma once
// A bridge of Java-like classes by name, the way the game reaches its
// Android side: static methods of named classes, objects with methods, and
// values that cross as null, booleans, integers, numbers, texts, text arrays
// and objects.
//
//   rl::android::JavaClass locale("java.util.Locale");
//   auto def = locale.CallStaticObject("getDefault");
//   std::optional<std::string> country = def ? def->CallString("getCountry") : std::nullopt;
//
// An object lives while some handle holds it; dropping the last handle
// releases it (JavaObject::Live counts the unreleased ones, for tests). A
// call to a class or method that does not exist, or with arguments of the
// wrong kind, fails like a Java exception would: an error in the log and a
// null result. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rl::android {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;

using JavaValue = std::variant<std::monostate, bool, int32_t, double, std::string, std::vector<std::string>, JavaRef>;
using JavaArgs = std::vector<JavaValue>;

// A method's body. Filling `error` is throwing: the caller logs it and gets
// null.
using JavaMethod = std::function<JavaValue(const JavaArgs& args, std::string& error)>;

class JavaObject {
public:
    JavaObject(std::string className, std::map<std::string, JavaMethod, std::less<>> methods);
    ~JavaObject();
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& className() const { return className_; }

    JavaValue Call(std::string_view method, const JavaArgs& args = {});
    std::optional<std::string> CallString(std::string_view method, const JavaArgs& args = {});
    std::optional<int32_t> CallInt(std::string_view method, const JavaArgs& args = {});
    JavaRef CallObject(std::string_view method, const JavaArgs& args = {});

    // Objects created and not yet released.
    static long Live();

private:
    std::string className_;
    std::map<std::string, JavaMethod, std::less<>> methods_;
};

class JavaClass {
public:
    // An unknown class logs an error once here; its calls then give null.
    explicit JavaClass(std::string name);

    const std::string& name() const { return name_; }
    bool exists() const { return exists_; }

    JavaValue CallStatic(std::string_view method, const JavaArgs& args = {});
    std::optional<std::string> CallStaticString(std::string_view method, const JavaArgs& args = {});
    std::optional<int32_t> CallStaticInt(std::string_view method, const JavaArgs& args = {});
    std::optional<bool> CallStaticBool(std::string_view method, const JavaArgs& args = {});
    JavaRef CallStaticObject(std::string_view method, const JavaArgs& args = {});

private:
    std::string name_;
    bool exists_ = false;
};

// The class table. The platform's classes and the game's Android-side
// classes are there from the start; tests and stand-ins may add more.
class JavaBridge {
public:
    static void DefineClass(const std::string& name, std::map<std::string, JavaMethod, std::less<>> statics);
    static bool HasClass(std::string_view name);
};

// The host application's current activity (the context argument of the
// Android-side classes).
JavaRef CurrentActivity();
bool IsActivity(const JavaValue& v);

// Reading arguments inside a method body; each fills `error` on a mismatch.
const std::string* ArgString(const JavaArgs& args, size_t i, std::string& error);
std::optional<int32_t> ArgInt(const JavaArgs& args, size_t i, std::string& error);
const std::vector<std::string>* ArgStringArray(const JavaArgs& args, size_t i, std::string& error);
bool ArgCount(const JavaArgs& args, size_t n, std::string& error);

// A short text of a value for logs and records ("null", "\"ES\"", "[a, b]").
std::string Describe(const JavaValue& v);

// Stops the hang watcher and forgets pending permission answers; the host
// calls it before destroying the engine.
void Shutdown();

}  // namespace rl::android

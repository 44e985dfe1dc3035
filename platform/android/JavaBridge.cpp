/*
 * Looks up Java-like methods by name, runs their bodies and turns each failure into a logged error
 * and a null result. Static calls go through a process-wide class table guarded by a mutex and
 * leave a note in the records; object calls use the method map the object carries and leave none.
 * Both paths end in Invoke, and the typed variants pass its result through As or AsObject, which
 * check the kind and never convert. The Arg readers work from inside a body: they fill the error
 * text that Invoke logs once the body returns.
 */
#include "platform/android/JavaBridge.h"

#include <atomic>
#include <mutex>

#include "platform/android/HangWatcher.h"
#include "platform/android/Permissions.h"
#include "platform/android/StandardClasses.h"
#include "platform/device/Records.h"
#include "platform/engine/Log.h"

namespace rl::android {

namespace {

std::atomic<long> liveObjects{0};

using MethodMap = std::map<std::string, JavaMethod, std::less<>>;

// The mutex guards the map only while it is searched or changed. It is not recursive, so no body
// may run while it is held.
struct ClassTable {
    std::mutex mutex;
    std::map<std::string, MethodMap, std::less<>> classes;
};

// The initialiser runs once, at first use, and fills in the standard classes before a caller can
// see the table. It writes to the new table directly, because DefineClass would enter Table again
// during its own initialisation. The table is never deleted, so it stays valid during static
// destruction.
ClassTable& Table() {
    static ClassTable* t = [] {
        auto* table = new ClassTable();
        DefineStandardClasses([table](const std::string& name, MethodMap statics) { table->classes[name] = std::move(statics); });
        return table;
    }();
    return *t;
}

// The numbers are the positions of the alternatives in JavaValue, so a change of order there must
// be repeated here. An empty JavaRef still has the last index and is called "Object", not "null".
const char* KindOf(const JavaValue& v) {
    switch (v.index()) {
        case 0: return "null";
        case 1: return "boolean";
        case 2: return "int";
        case 3: return "double";
        case 4: return "String";
        case 5: return "String[]";
        default: return "Object";
    }
}

nlohmann::json ToJson(const JavaValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* a = std::get_if<std::vector<std::string>>(&v)) return *a;
    // Just the class name of an object is kept, for example {"object": "java.util.Locale"}. An
    // empty handle becomes JSON null, the same as a Java null.
    if (auto* o = std::get_if<JavaRef>(&v)) return *o ? nlohmann::json{{"object", (*o)->className()}} : nlohmann::json();
    return nullptr;
}

// A null body stands for a method that was not found. The caller cannot tell that from a method
// that failed or one that returned null: all three give an empty value, and the log holds the
// difference.
JavaValue Invoke(const std::string& where, const JavaMethod* body, const JavaArgs& args) {
    if (!body) {
        Log::Error("Java: java.lang.NoSuchMethodError: {}", where);
        return {};
    }
    std::string error;
    JavaValue result = (*body)(args, error);
    // The error text alone decides failure: whatever the body returned along with it is dropped.
    if (!error.empty()) {
        Log::Error("Java: exception in {}: {}", where, error);
        return {};
    }
    return result;
}

template <class T>
std::optional<T> As(const JavaValue& v, const std::string& where) {
    // The kind must match exactly: asking for int32_t when the value is the double 3.0 logs an
    // error and gives nullopt.
    if (auto* x = std::get_if<T>(&v)) return *x;
    // Null passes without a log line, since it may be a proper result, and a failed call has
    // already been logged by Invoke.
    if (!std::holds_alternative<std::monostate>(v))
        Log::Error("Java: {} returned {}, not the kind asked for", where, KindOf(v));
    return std::nullopt;
}

JavaRef AsObject(const JavaValue& v, const std::string& where) {
    if (auto* o = std::get_if<JavaRef>(&v)) return *o;
    if (!std::holds_alternative<std::monostate>(v)) Log::Error("Java: {} returned {}, not an object", where, KindOf(v));
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- objects

JavaObject::JavaObject(std::string className, MethodMap methods) : className_(std::move(className)), methods_(std::move(methods)) {
    // Copying is deleted, so each construction is paired with one destruction and the count stays
    // balanced.
    ++liveObjects;
}

JavaObject::~JavaObject() { --liveObjects; }

long JavaObject::Live() { return liveObjects.load(); }

JavaValue JavaObject::Call(std::string_view method, const JavaArgs& args) {
    auto it = methods_.find(method);
    // The body runs in place from methods_, not from a copy, so the object must stay alive until
    // the call returns.
    return Invoke(className_ + "." + std::string(method), it == methods_.end() ? nullptr : &it->second, args);
}

std::optional<std::string> JavaObject::CallString(std::string_view method, const JavaArgs& args) {
    return As<std::string>(Call(method, args), className_ + "." + std::string(method));
}

std::optional<int32_t> JavaObject::CallInt(std::string_view method, const JavaArgs& args) {
    return As<int32_t>(Call(method, args), className_ + "." + std::string(method));
}

JavaRef JavaObject::CallObject(std::string_view method, const JavaArgs& args) {
    return AsObject(Call(method, args), className_ + "." + std::string(method));
}

// ---------------------------------------------------------------- classes

JavaClass::JavaClass(std::string name) : name_(std::move(name)) {
    // Existence is looked up once. A class defined later is not noticed by this handle; a new
    // JavaClass has to be made.
    exists_ = JavaBridge::HasClass(name_);
    if (!exists_) Log::Error("Java: java.lang.ClassNotFoundException: {}", name_);
}

JavaValue JavaClass::CallStatic(std::string_view method, const JavaArgs& args) {
    std::string where = name_ + "." + std::string(method);
    if (!exists_) {
        Log::Error("Java: {} called on a class that does not exist", where);
        return {};
    }
    // The body is copied out under the lock, so that DefineClass replacing the class during the
    // call cannot destroy the function being run.
    JavaMethod body;
    {
        auto& t = Table();
        std::lock_guard lock(t.mutex);
        auto cls = t.classes.find(name_);
        if (cls != t.classes.end()) {
            auto m = cls->second.find(method);
            if (m != cls->second.end()) body = m->second;
        }
    }
    // The note is made before the body runs and even when the method was not found. A call on an
    // unknown class has returned above and leaves none. Starting the watcher gives {"class":
    // "SystemControlKRV", "method": "start", "args": []}.
    nlohmann::json call = {{"class", name_}, {"method", std::string(method)}, {"args", nlohmann::json::array()}};
    for (auto& a : args) call["args"].push_back(ToJson(a));
    Records::Note("java_calls", call);
    // The body runs without the table's lock: it may block (forceANR) or
    // call into other classes.
    return Invoke(where, body ? &body : nullptr, args);
}

std::optional<std::string> JavaClass::CallStaticString(std::string_view method, const JavaArgs& args) {
    return As<std::string>(CallStatic(method, args), name_ + "." + std::string(method));
}

std::optional<int32_t> JavaClass::CallStaticInt(std::string_view method, const JavaArgs& args) {
    return As<int32_t>(CallStatic(method, args), name_ + "." + std::string(method));
}

std::optional<bool> JavaClass::CallStaticBool(std::string_view method, const JavaArgs& args) {
    return As<bool>(CallStatic(method, args), name_ + "." + std::string(method));
}

JavaRef JavaClass::CallStaticObject(std::string_view method, const JavaArgs& args) {
    return AsObject(CallStatic(method, args), name_ + "." + std::string(method));
}

void JavaBridge::DefineClass(const std::string& name, MethodMap statics) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // Replaces the whole method map of an existing class; methods missing from the new map are
    // gone, not merged.
    t.classes[name] = std::move(statics);
}

bool JavaBridge::HasClass(std::string_view name) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    return t.classes.find(name) != t.classes.end();
}

// ---------------------------------------------------------------- arguments

bool ArgCount(const JavaArgs& args, size_t n, std::string& error) {
    if (args.size() == n) return true;
    error = "expected " + std::to_string(n) + " argument(s), got " + std::to_string(args.size());
    return false;
}

// The result points into args and is valid only as long as args is. The index counts from 0 but
// the message from 1: an int at i = 1 gives "argument 2 must be a String, got int".
const std::string* ArgString(const JavaArgs& args, size_t i, std::string& error) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return s;
    error = "argument " + std::to_string(i + 1) + " must be a String, got " + (i < args.size() ? KindOf(args[i]) : "nothing");
    return nullptr;
}

std::optional<int32_t> ArgInt(const JavaArgs& args, size_t i, std::string& error) {
    if (i < args.size())
        if (auto* n = std::get_if<int32_t>(&args[i])) return *n;
    error = "argument " + std::to_string(i + 1) + " must be an Integer, got " + (i < args.size() ? KindOf(args[i]) : "nothing");
    return std::nullopt;
}

const std::vector<std::string>* ArgStringArray(const JavaArgs& args, size_t i, std::string& error) {
    if (i < args.size())
        if (auto* a = std::get_if<std::vector<std::string>>(&args[i])) return a;
    error = "argument " + std::to_string(i + 1) + " must be a String[], got " + (i < args.size() ? KindOf(args[i]) : "nothing");
    return nullptr;
}

// With the replace handler, bytes that are not UTF-8 become replacement characters; the default
// handler would throw.
std::string Describe(const JavaValue& v) { return ToJson(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void Shutdown() {
    // Stop joins the watcher thread and takes its hook out of the engine, which is why the engine
    // must still exist here. Reset then makes answers already posted return without calling back.
    HangWatcher::Stop();
    Permissions::Reset();
}

}  // namespace rl::android

/*
 * Keeps one process-wide set of device facts and answers queries from it, beside the low-memory
 * event, the pause and focus flags and the opening of addresses. Configure builds a complete new
 * set from the system, the host's measurements and its overrides, and stores it once the checks
 * have passed. Attach hooks a poll into the engine's input stage, which feeds the kernel's
 * pressure figures to a monitor and raises the event when that reports high pressure. The facts
 * carry no lock; the data folder has a mutex and the pause flag is atomic.
 */
#include "platform/device/Device.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/device/Locale.h"
#include "platform/device/MemoryPressure.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#ifndef ROSALUME_APP_ID
#define ROSALUME_APP_ID "com.vesperlin.rosalume"
#endif
#ifndef ROSALUME_PRODUCT_NAME
#define ROSALUME_PRODUCT_NAME "Rosalume"
#endif
#ifndef ROSALUME_VERSION
#define ROSALUME_VERSION "0.0.0"
#endif

namespace rl {

namespace {

constexpr float kDefaultDpi = 96;
constexpr int kDefaultRefreshRate = 60;
constexpr double kPressurePollSeconds = 1.0;

struct Facts {
    std::string language, languageCode, country;
    int memoryMB = 0;
    std::string model;
    int width = 1920, height = 1080;
    float dpi = kDefaultDpi;
    // Kept as given: SafeArea cuts it on each read, so a window that shrinks and grows back
    // regains the full area.
    std::optional<Rect> safeAreaOverride;
    int refreshRate = kDefaultRefreshRate;
    bool headless = false;
    std::optional<int> targetFrameRate;  // as the game asked; none: never asked
    bool focused = true;
};

Facts FactsFromSystem() {
    Facts f;
    LocaleFacts loc = LocaleFromEnvironment();
    f.language = loc.language;
    f.languageCode = loc.languageCode;
    f.country = loc.country;
    f.memoryMB = ReadSystemMemoryMB();
    f.model = ReadModelName();
    return f;
}

struct DeviceState {
    Facts facts = FactsFromSystem();
    Event<> lowMemory;
    Spawner spawner;

    // Any thread reads these two.
    std::mutex dataMutex;
    std::string dataDir;
    std::atomic<bool> paused{false};

    // The pressure watch.
    Engine* attached = nullptr;  // cleared when that engine goes
    int hook = 0;
    // Goes up on every Attach and is left alone by Reset, so a token from an earlier attachment
    // can't match the current one.
    uint64_t attachGeneration = 0;
    std::string pressureFile = "/proc/pressure/memory";
    MemoryPressureMonitor monitor;
    double nextPoll = 0;
    bool pressureUnreadableLogged = false;
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

// An all-space string is emptied by the first erase, which leaves the second nothing to do.
std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Gives an empty string for a file that can't be opened as well as for an empty one, so callers
// test only the text. Streaming to the end avoids relying on a file size, which /proc reports as
// 0.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Expects upper case, so Configure converts first: "ES" and "419" pass, "es", "USA" and "E5" do
// not. Empty passes and means no country.
bool ValidCountry(const std::string& c) {
    if (c.empty()) return true;
    bool letters = c.size() == 2 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    bool region = c.size() == 3 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    return letters || region;
}

// Clamps the edges, not the size, so an overhanging part is lost instead of shifted inwards. On a
// 1280x720 screen 100,0,1800,1080 has its far edges 1900 and 1080 cut to 1280 and 720, giving
// 100,0,1180,720. A rectangle wholly outside ends with zero width or height.
Rect CutToScreen(Rect r, int w, int h) {
    float x0 = std::clamp(r.x, 0.f, float(w)), y0 = std::clamp(r.y, 0.f, float(h));
    float x1 = std::clamp(r.x + r.w, 0.f, float(w)), y1 = std::clamp(r.y + r.h, 0.f, float(h));
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Called in each input stage while attached, but reads the file at most once per
// kPressurePollSeconds: after a poll at 12.3 the next is due at 13.3.
void PollPressure() {
    auto& s = State();
    if (s.pressureFile.empty()) return;
    auto* engine = Engine::CurrentOrNull();
    if (!engine) return;
    // Unscaled game time: the clock when windowed, the fixed step headless.
    double now = engine->unscaledTime();
    if (now < s.nextPoll) return;
    // Set before the read, so a missing or malformed file is also retried only once a second.
    s.nextPoll = now + kPressurePollSeconds;
    std::string text = ReadSmallFile(s.pressureFile);
    if (text.empty()) return;  // kernels without pressure figures: nothing to watch
    auto figures = ParsePressure(text);
    if (!figures) {
        if (!s.pressureUnreadableLogged) {
            s.pressureUnreadableLogged = true;
            Log::Warning("Device: {} is not in the expected form; memory pressure is not watched", s.pressureFile);
        }
        return;
    }
    if (s.monitor.Sample(*figures, now)) {
        Log::Warning("Device: memory pressure high (some {:.1f}%, full {:.1f}% of the last 10 s)", figures->someAvg10,
                     figures->fullAvg10);
        Device::RaiseLowMemory();
    }
}

}  // namespace

// ---------------------------------------------------------------- system facts

int ReadSystemMemoryMB() {
    std::istringstream in(ReadSmallFile("/proc/meminfo"));
    std::string key;
    long long kb = 0;
    std::string unit;
    // The loop ends at the first line that isn't a name, a number and a unit. MemTotal heads the
    // file, so it is met before the lines without a unit. 16384000 kB gives 16000 MB.
    while (in >> key >> kb >> unit) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
    }
    long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, since the byte count can exceed a 32-bit long: 4194304 pages of
    // 4096 bytes give 16384 MB.
    if (pages > 0 && page > 0) return static_cast<int>(static_cast<long long>(pages) * page / (1024 * 1024));
    return 0;
}

std::string ReadModelName() {
    std::string vendor = Trim(ReadSmallFile("/sys/devices/virtual/dmi/id/sys_vendor"));
    std::string product = Trim(ReadSmallFile("/sys/devices/virtual/dmi/id/product_name"));
    // The outer Trim removes the joining space when one of the two is missing; with both missing
    // nothing is left and the fallback applies.
    std::string model = Trim(vendor + " " + product);
    return model.empty() ? "Desktop" : model;
}

// Splits at the first three commas and takes the rest as the fourth number, so the extra value in
// "0,0,10,10,5" stays in the last part and makes it fail. Spaces around a number are allowed.
// `out` is written only on success.
bool ParseSafeArea(std::string_view text, Rect& out, std::string& error) {
    std::string s(text);
    float v[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = i < 3 ? s.find(',', pos) : s.size();
        if (end == std::string::npos) {
            error = "safe area expects X,Y,W,H, got '" + s + "'";
            return false;
        }
        std::string part = Trim(s.substr(pos, end - pos));
        char* stop = nullptr;
        v[i] = std::strtof(part.c_str(), &stop);
        // strtof must consume the whole part, which rejects "12px"; isfinite rejects the "inf" and
        // "nan" that strtof accepts.
        if (part.empty() || stop != part.c_str() + part.size() || !std::isfinite(v[i])) {
            error = "safe area expects X,Y,W,H, got '" + s + "'";
            return false;
        }
        pos = end + 1;
    }
    if (v[2] <= 0 || v[3] <= 0) {
        error = "safe area needs a positive width and height, got '" + s + "'";
        return false;
    }
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

// ---------------------------------------------------------------- configuration

bool Device::Configure(const DeviceConfig& c, std::string& error) {
    if (c.screenWidth <= 0 || c.screenHeight <= 0) {
        error = "screen size must be positive, got " + std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight);
        return false;
    }
    Facts f = FactsFromSystem();
    f.width = c.screenWidth;
    f.height = c.screenHeight;
    f.dpi = c.displayDpi > 0 ? c.displayDpi : kDefaultDpi;
    f.refreshRate = c.displayRefreshRate > 0 ? c.displayRefreshRate : kDefaultRefreshRate;
    f.headless = c.headless;
    // A request of the game, not a fact of the device, so it survives a new configuration.
    f.targetFrameRate = State().facts.targetFrameRate;

    if (c.language) {
        std::string name = CanonicalLanguageName(*c.language);
        if (name.empty()) {
            error = "unknown language '" + *c.language + "' (give its English name, such as Spanish, or its code, such as es)";
            return false;
        }
        // "es", "ES" and "spanish" all end as Spanish with code es. The country stays as the
        // environment gave it unless it has its own override.
        f.language = name;
        f.languageCode = LanguageCodeForName(name);
    }
    if (c.country) {
        std::string code = Trim(*c.country);
        for (auto& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (!ValidCountry(code)) {
            error = "country code must be two letters (or a three-digit region), got '" + *c.country + "'";
            return false;
        }
        f.country = code;
    }
    if (c.memoryMB) {
        if (*c.memoryMB <= 0) {
            error = "memory must be a positive number of MB, got " + std::to_string(*c.memoryMB);
            return false;
        }
        f.memoryMB = *c.memoryMB;
    }
    if (c.model) {
        std::string m = Trim(*c.model);
        if (m.empty()) {
            error = "model name must not be empty";
            return false;
        }
        f.model = m;
    }
    if (c.dpi) {
        // Written as "not greater than 0" so that NaN, for which the comparison is false, is
        // refused too.
        if (!(*c.dpi > 0) || !std::isfinite(*c.dpi)) {
            error = "dpi must be a positive number, got " + std::to_string(*c.dpi);
            return false;
        }
        f.dpi = *c.dpi;
    }
    if (c.safeArea) {
        const Rect& r = *c.safeArea;
        // Touching the edge is allowed: 0,40,1920,1040 fits 1920x1080 because 40 + 1040 is 1080.
        if (!(r.w > 0 && r.h > 0) || r.x < 0 || r.y < 0 || r.x + r.w > f.width || r.y + r.h > f.height) {
            error = fmt::format("safe area {},{},{},{} does not lie inside the {}x{} screen", r.x, r.y, r.w, r.h, f.width, f.height);
            return false;
        }
        f.safeAreaOverride = r;
    }

    auto& s = State();
    s.facts = f;
    {
        std::lock_guard lock(s.dataMutex);
        s.dataDir = c.dataDir;
    }
    Records::SetFolder(c.dataDir);
    Log::Info("Device: {}{}, country '{}', {} MB, '{}', {}x{} at {} dpi, {} Hz{}", f.language,
              f.languageCode.empty() ? "" : " (" + f.languageCode + ")", f.country, f.memoryMB, f.model, f.width, f.height, f.dpi,
              f.refreshRate, f.headless ? ", headless" : "");
    return true;
}

void Device::SetScreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning("Device: ignored screen size {}x{}", width, height);
        return;
    }
    auto& f = State().facts;
    f.width = width;
    f.height = height;
}

void Device::Reset() {
    Detach();
    auto& s = State();
    s.facts = FactsFromSystem();
    s.lowMemory.Clear();
    s.spawner = nullptr;
    {
        std::lock_guard lock(s.dataMutex);
        s.dataDir.clear();
    }
    s.paused = false;
    s.pressureFile = "/proc/pressure/memory";
    s.monitor = MemoryPressureMonitor();
    s.nextPoll = 0;
    s.pressureUnreadableLogged = false;
    Records::SetFolder({});
}

// ---------------------------------------------------------------- facts

const std::string& Device::Language() { return State().facts.language; }
const std::string& Device::LanguageCode() { return State().facts.languageCode; }
const std::string& Device::Country() { return State().facts.country; }
int Device::SystemMemoryMB() { return State().facts.memoryMB; }
const std::string& Device::Model() { return State().facts.model; }
int Device::ScreenWidth() { return State().facts.width; }
int Device::ScreenHeight() { return State().facts.height; }
float Device::Dpi() { return State().facts.dpi; }
int Device::RefreshRate() { return State().facts.refreshRate; }
bool Device::IsHeadless() { return State().facts.headless; }

Rect Device::SafeArea() {
    auto& f = State().facts;
    if (f.safeAreaOverride) return CutToScreen(*f.safeAreaOverride, f.width, f.height);
    return Rect(0, 0, float(f.width), float(f.height));
}

std::string Device::DataDir() {
    auto& s = State();
    // The copy is made under the lock, so the caller holds no reference to a string that Configure
    // may replace.
    std::lock_guard lock(s.dataMutex);
    return s.dataDir;
}

int Device::TargetFrameRate() {
    const auto& f = State().facts;
    if (!f.targetFrameRate) return kDefaultRefreshRate;
    // Worked out on each call, so a request of 0 or less follows later changes of the refresh
    // rate: on a 144 Hz screen it gives 144.
    return *f.targetFrameRate > 0 ? *f.targetFrameRate : f.refreshRate;
}
void Device::SetTargetFrameRate(int fps) { State().facts.targetFrameRate = fps; }

std::string_view Device::ApplicationId() { return ROSALUME_APP_ID; }
std::string_view Device::ProductName() { return ROSALUME_PRODUCT_NAME; }
std::string_view Device::Version() { return ROSALUME_VERSION; }

// ---------------------------------------------------------------- low memory

Event<>& Device::LowMemory() { return State().lowMemory; }

void Device::RaiseLowMemory() {
    Log::Info("Device: low-memory warning");
    State().lowMemory.Raise();
}

void Device::Attach(Engine& engine) {
    Detach();
    auto& s = State();
    // The hook owns a token; the engine destroys its hooks with itself, and
    // the token's end forgets the engine, so Detach never reaches a dead one.
    uint64_t generation = ++s.attachGeneration;
    // The hook's callable may be copied; with shared ownership the deleter runs when the last copy
    // goes, whichever way the hook ends.
    std::shared_ptr<int> token(new int(0), [generation](int* p) {
        delete p;
        auto& st = State();
        // A later Attach has raised the number, so an old token that goes late must not clear the
        // new engine.
        if (st.attachGeneration != generation) return;
        st.attached = nullptr;
        st.hook = 0;
    });
    s.attached = &engine;
    // The old deadline may come from another engine's clock and could hold back polling.
    s.nextPoll = 0;
    s.hook = engine.AddStageHook(Stage::Input, [token] { PollPressure(); });
}

void Device::Detach() {
    auto& s = State();
    Engine* engine = s.attached;
    int hook = s.hook;
    // Cleared before the hook is removed, since removal may end the token, whose deleter writes
    // the same two fields. The locals keep what the call needs.
    s.attached = nullptr;
    s.hook = 0;
    if (engine) engine->RemoveStageHook(hook);
}

void Device::SetPressureFile(const std::string& path) {
    auto& s = State();
    s.pressureFile = path;
    s.monitor = MemoryPressureMonitor();
    s.nextPoll = 0;
    s.pressureUnreadableLogged = false;
}

// ---------------------------------------------------------------- pause and focus

void Device::SetApplicationPaused(bool paused) {
    // Stored before the engine passes it on, so a component that asks IsPaused while being told
    // gets the new state.
    State().paused = paused;
    if (auto* e = Engine::CurrentOrNull()) e->SendApplicationPause(paused);
}

void Device::SetApplicationFocused(bool focused) {
    State().facts.focused = focused;
    if (auto* e = Engine::CurrentOrNull()) e->SendApplicationFocus(focused);
}

void Device::NotePaused(bool paused) { State().paused = paused; }
void Device::NoteFocused(bool focused) { State().facts.focused = focused; }

bool Device::IsPaused() { return State().paused; }
bool Device::IsFocused() { return State().facts.focused; }

// ---------------------------------------------------------------- addresses

void Device::SetSpawner(Spawner spawner) { State().spawner = std::move(spawner); }

// BrowserAddressFor yields the address to hand on, or an empty one with a reason. Headless,
// recording it counts as success; otherwise it goes as one element of an argument vector to the
// spawner that was set, or to SpawnDetached.
bool Device::OpenURL(std::string_view url) {
    std::string reason;
    std::string address = BrowserAddressFor(url, reason);
    if (address.empty()) {
        Log::Warning("Device: refused to open '{}': {}", url, reason);
        return false;
    }
    auto& s = State();
    nlohmann::json record = {{"url", std::string(url)}, {"address", address}};
    if (s.facts.headless) {
        record["opened"] = false;
        Records::Append("opened_urls", record);
        Log::Info("Device: headless, recorded address {}", address);
        return true;
    }
    std::vector<std::string> argv = {"xdg-open", address};
    std::string error;
    bool ok = s.spawner ? s.spawner(argv, error) : SpawnDetached(argv, error);
    if (!ok) {
        Log::Error("Device: could not open {}: {}", address, error);
        return false;
    }
    record["opened"] = true;
    Records::Append("opened_urls", record);
    Log::Info("Device: opened {}", address);
    return true;
}

}  // namespace rl

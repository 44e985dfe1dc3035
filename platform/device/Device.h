#pragma once
// Facts about the device the game runs on, and the few things it asks of
// the device: opening an address, the low-memory warning, pause and focus.
//
// The host measures what it can (screen, display), adds the overrides of
// its command line and calls Configure once at start, after creating the
// engine; SetScreen follows window resizes. Components only read.
//
//   rl::DeviceConfig cfg;
//   cfg.screenWidth = 1920; cfg.screenHeight = 1080; cfg.headless = true;
//   cfg.dataDir = dataDir;
//   cfg.language = "Spanish";             // --language
//   std::string error;
//   if (!rl::Device::Configure(cfg, error)) { /* print error, exit 2 */ }
//
// Everything here is main-thread only, except DataDir() and IsPaused(),
// which any thread may call.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/UrlOpener.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace rl {

class Engine;

struct DeviceConfig {
    // What the host measured.
    int screenWidth = 1920;
    int screenHeight = 1080;
    float displayDpi = 0;        // 0: not known (96 is reported)
    int displayRefreshRate = 0;  // Hz; 0: not known (60 is reported)
    bool headless = false;       // addresses are recorded, not opened
    std::string dataDir;         // records go here; empty: memory only

    // Overrides from the command line; an absent one leaves the measured or
    // environment value.
    std::optional<std::string> language;  // English name or ISO code
    std::optional<std::string> country;   // two letters (or a UN region number); may be empty
    std::optional<int> memoryMB;
    std::optional<std::string> model;
    std::optional<float> dpi;
    std::optional<Rect> safeArea;  // screen pixels, origin bottom left
};

class Device {
public:
    // Replaces every fact. False with `error` naming the bad value (nothing
    // is changed then).
    static bool Configure(const DeviceConfig& config, std::string& error);
    // The window's new size. A safe area given on the command line is kept,
    // cut to the new screen; otherwise it follows the screen.
    static void SetScreen(int width, int height);

    // ---- language and locale ----
    static const std::string& Language();      // "Spanish"; "Unknown" when not in the table
    static const std::string& LanguageCode();  // "es"; empty when given only by name and unknown
    static const std::string& Country();       // "ES"; may be empty

    // ---- hardware ----
    static int SystemMemoryMB();
    static const std::string& Model();
    static int ScreenWidth();
    static int ScreenHeight();
    static float Dpi();
    static Rect SafeArea();
    static int RefreshRate();
    static bool IsHeadless();
    static std::string DataDir();

    // ---- frames per second the game asks for ----
    // Windowed frames are paced to it (held to 1000 at most). 60 until the
    // game asks; asking 0 or less means the screen's refresh rate.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);

    // ---- application identity (from the build) ----
    static std::string_view ApplicationId();
    static std::string_view ProductName();
    static std::string_view Version();

    // ---- low memory ----
    // Listeners are called on the main thread.
    static Event<>& LowMemory();
    // The script verb and the pressure watch both come here.
    static void RaiseLowMemory();
    // Polls the kernel's memory pressure in the engine's input stage, about
    // once a second, while attached.
    static void Attach(Engine& engine);
    static void Detach();
    // Where the pressure figures are read (tests point it elsewhere); an
    // empty path turns the watch off.
    static void SetPressureFile(const std::string& path);

    // ---- application pause and focus (passed to every component) ----
    static void SetApplicationPaused(bool paused);
    static void SetApplicationFocused(bool focused);
    // Only remembers the state, for a host whose input stage already tells
    // the components. The hang watcher does not count paused time.
    static void NotePaused(bool paused);
    static void NoteFocused(bool focused);
    static bool IsPaused();
    static bool IsFocused();

    // ---- opening an address ----
    // True when the address was opened (or, headless, recorded). Every
    // accepted address is recorded in the "opened_urls" stream.
    static bool OpenURL(std::string_view url);
    // Tests record the argument vectors instead of starting programs;
    // an empty spawner restores the real one.
    static void SetSpawner(Spawner spawner);

    // Back to the facts of a fresh process (tests).
    static void Reset();
};

// Parses "X,Y,W,H" (numbers, width and height above 0).
bool ParseSafeArea(std::string_view text, Rect& out, std::string& error);

// Facts read from the running system (used when no override is given).
int ReadSystemMemoryMB();      // /proc/meminfo, else sysconf; 0 when unknown
std::string ReadModelName();   // DMI vendor and product, else "Desktop"

}  // namespace rl

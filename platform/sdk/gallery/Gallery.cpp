/*
 * Saves pictures as PNG files into album folders and answers write-permission requests as
 * configured. SaveImage checks the names, folder, permission and size on the caller's thread,
 * copies the pixels and hands a self-contained job to a single worker thread, which encodes it,
 * picks a free name and writes the file. A permission request instead goes through the main
 * thread's queue, posted again until the engine's clock reaches the due time. Both take their
 * settings from one mutex-guarded state and leave entries in the same record stream. Files are
 * sure to be finished only after WaitForSaves or Stop.
 */
#include "platform/sdk/gallery/Gallery.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Utf8.h"
#include "platform/render/Png.h"

namespace rl::sdk {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const char kStream[] = "gallery";
const char kDefaultSaveError[] = "the gallery could not store the picture";
// How many " (N)" names are tried beside a taken one before the save gives up.
constexpr int kMaxDuplicates = 99;

// The initial values are repeated in Gallery::Defaults and must change with it. granted is also
// live state: a request that is granted sets it.
struct Behaviour {
    bool granted = true;
    bool requestGrants = true;
    double answerDelaySeconds = 0.5;
    bool saveFails = false;
    std::string saveError = kDefaultSaveError;
};

// One picture on its way to the folder, with everything the worker needs so
// that it never reads the stand-in's state.
struct SaveJob {
    std::string folder, album, fileName;
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> rows;  // top to bottom, as PNG wants them
    bool fails = false;
    std::string failText;
};

// Saves run one after another on one thread: the phone plugin writes off the
// main thread too, and one writer means two pictures of the same name cannot
// both find it free.
class SaveWorker {
public:
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // first.
    ~SaveWorker() { Stop(); }

    void Submit(SaveJob job) {
        std::lock_guard lock(mutex_);
        // The thread starts with the first picture, and again with the first one after a Stop,
        // which leaves thread_ empty.
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        queue_.push_back(std::move(job));
        wake_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the last picture has left it while it is still being
        // written, and busy_ covers that time.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    void Stop() {
        std::thread t;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
            // Taking the handle out under the lock means a second Stop finds nothing to join. The
            // join itself must run unlocked, because Loop needs the mutex to finish.
            t = std::move(thread_);
        }
        if (t.joinable()) t.join();
        std::lock_guard lock(mutex_);
        // Makes the worker usable again. Left set, it would let the next thread return as soon as
        // its queue ran empty; thread_ would stay joinable, Submit would start no other, and later
        // pictures would never be written.
        stopping_ = false;
    }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<SaveJob> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

struct GalleryState {
    std::mutex mutex;  // Configure may come from whichever thread loads services
    Behaviour behaviour;
    std::string folder;
    uint64_t generation = 0;  // Reset drops answers still on their way
    SaveWorker worker;
};

GalleryState& State() {
    static GalleryState s;
    return s;
}

// A refused name may be invalid UTF-8, on which the JSON library's dump() throws by default, so
// the entry holds the Printable form and not the raw bytes.
json Quoted(const std::string& name) { return Printable(name); }

// ---------------------------------------------------------------- saving (worker)

void Record(json entry) { Records::Append(kStream, entry); }

// The entry must already hold "name" and "album" as strings, since get<std::string>() throws on
// anything else.
void RecordFailure(json entry, const std::string& why) {
    Log::Error("Gallery: picture '{}' not saved into album '{}': {}", entry["name"].get<std::string>(),
               entry["album"].get<std::string>(), why);
    entry["error"] = why;
    Record(std::move(entry));
}

// The first of NAME.png, NAME (2).png, ... that nothing occupies; empty when
// all are taken. Anything at the path counts, a dangling link included.
std::string FreePath(const fs::path& albumDir, const std::string& fileName) {
    // For "hat" this tries hat.png, then "hat (2).png" and so on up to "hat (99).png", 99 names in
    // all.
    for (int n = 1; n <= kMaxDuplicates; ++n) {
        std::string candidate = n == 1 ? fileName : fileName + " (" + std::to_string(n) + ")";
        fs::path path = albumDir / (candidate + ".png");
        std::error_code ec;
        // symlink_status looks at the link itself; status would follow a dangling link and report
        // its name as free. The error_code form reports a failure instead of throwing on the
        // worker thread.
        auto st = fs::symlink_status(path, ec);
        // A folder that cannot be looked into is the write's problem to name.
        if (ec || st.type() == fs::file_type::not_found) return path.string();
    }
    return {};
}

// Each way out leaves exactly one entry, with either "error" or "path" and "bytes". A configured
// failure comes first, so it touches no folder.
void Write(const SaveJob& job) {
    json entry = {{"call", "save"}, {"album", job.album}, {"name", job.fileName}, {"width", job.width}, {"height", job.height}};
    if (job.fails) return RecordFailure(std::move(entry), job.failText);

    std::string png, error;
    if (!EncodePng(job.width, job.height, job.rows.data(), job.channels, png, error))
        return RecordFailure(std::move(entry), "cannot encode the picture: " + error);

    // SaveImage has already refused separators and "..", so the album stays one folder directly
    // below the gallery folder.
    fs::path albumDir = fs::path(job.folder) / job.album;
    std::string path = FreePath(albumDir, job.fileName);
    if (path.empty())
        return RecordFailure(std::move(entry), "every name from '" + job.fileName + "' to '" + job.fileName + " (" +
                                                   std::to_string(kMaxDuplicates) + ")' is taken in " + albumDir.string());
    // Pictures are the user's to open with anything: readable by all.
    if (std::string why = WriteFileAtomically(path, png, 0644); !why.empty()) return RecordFailure(std::move(entry), why);

    Log::Info("Gallery: saved {}x{} picture as {}", job.width, job.height, path);
    entry["path"] = path;
    entry["bytes"] = png.size();
    Record(std::move(entry));
}

void SaveWorker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Pictures handed over before a stop are still written: they are the
        // player's, and the run is ending anyway.
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The wait ends with an empty queue only on a stop, so this is the thread's one way out.
        if (queue_.empty()) return;
        SaveJob job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Writing without the lock lets Submit add pictures meanwhile instead of holding up its
        // caller for the disk.
        lock.unlock();
        Write(job);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

// ---------------------------------------------------------------- permission answers

void AnswerWhenDue(double due, uint64_t generation, std::shared_ptr<Promise<bool>> promise) {
    MainThread::Post([due, generation, promise]() mutable {
        auto& s = State();
        bool granted;
        {
            std::lock_guard lock(s.mutex);
            if (generation != s.generation) return;  // dropping the promise fails the operation
        }
        auto* engine = Engine::CurrentOrNull();
        // Looks again in a new job rather than blocking the main thread. If the engine is gone
        // there is no clock to wait for, and the answer is given at once.
        if (engine && engine->unscaledTime() < due) return AnswerWhenDue(due, generation, std::move(promise));
        {
            std::lock_guard lock(s.mutex);
            // A configured refusal only withholds a new grant: a permission already held stays,
            // and the answer is then true. The setting is read now, so a Configure made during the
            // wait counts.
            if (s.behaviour.requestGrants) s.behaviour.granted = true;
            granted = s.behaviour.granted;
        }
        Record({{"call", "request_answer"}, {"granted", granted}});
        Log::Info("Gallery: write permission {}", granted ? "granted" : "denied");
        promise->Succeed(granted);
    });
}

}  // namespace

// ---------------------------------------------------------------- names

std::string Gallery::NameProblem(const std::string& name, size_t maxBytes) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "the name is a folder's own or parent entry";
    // Bytes are counted, not characters: 20 times "é" makes 40.
    if (name.size() > maxBytes) return "the name is longer than " + std::to_string(maxBytes) + " bytes";
    if (!IsValidUtf8(name)) return "the name is not valid UTF-8";
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\') return "the name holds a path separator";
        // A std::string can hold a NUL, but a C path ends at it, so the file would get a shorter
        // name than the one checked.
        if (c == 0) return "the name holds a NUL character";
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
        // U+0080 to U+009F: the C1 controls, in UTF-8 0xC2 0x80..0x9F.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return "the name holds a control character";
    }
    return {};
}

// ---------------------------------------------------------------- setup

void Gallery::Start(const std::string& folder) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // An empty folder is accepted here and turns every later SaveImage into a recorded failure.
    // Jobs already queued keep the folder they were given.
    s.folder = folder;
    if (folder.empty()) Log::Warning("Gallery: no gallery folder; pictures will not be saved");
}

// Returns once the pictures already handed over are written.
void Gallery::Stop() { State().worker.Stop(); }

json Gallery::Defaults() {
    return {{"permission", "granted"},
            {"request_answer", "grant"},
            {"answer_delay_seconds", 0.5},
            {"save_fails", false},
            {"save_error", kDefaultSaveError}};
}

void Gallery::Configure(const json& section) {
    // Starts from the defaults, so a missing key drops its earlier setting, and a permission
    // granted by a request is forgotten in favour of the configured one.
    Behaviour b;
    if (section.is_object()) {
        // A missing key and a value that is not a string both give empty text. That matches no
        // choice below, so a value of the wrong kind ends in the same warning as a wrong word.
        auto text = [&](const char* key) {
            auto it = section.find(key);
            return it != section.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        if (section.contains("permission")) {
            std::string v = text("permission");
            if (v == "granted" || v == "denied") b.granted = v == "granted";
            else Log::Warning("Gallery: 'gallery.permission' must be granted or denied, got {}", section["permission"].dump());
        }
        if (section.contains("request_answer")) {
            std::string v = text("request_answer");
            if (v == "grant" || v == "deny") b.requestGrants = v == "grant";
            else Log::Warning("Gallery: 'gallery.request_answer' must be grant or deny, got {}", section["request_answer"].dump());
        }
        if (auto it = section.find("answer_delay_seconds"); it != section.end()) {
            if (it->is_number() && it->get<double>() >= 0) b.answerDelaySeconds = it->get<double>();
            else Log::Warning("Gallery: 'gallery.answer_delay_seconds' must be a number of seconds, got {}", it->dump());
        }
        if (auto it = section.find("save_fails"); it != section.end() && it->is_boolean()) b.saveFails = it->get<bool>();
        // Empty text counts as not given, so a failed save always has a reason to report.
        if (std::string v = text("save_error"); !v.empty()) b.saveError = v;
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.behaviour = b;
}

void Gallery::WaitForSaves() { State().worker.WaitIdle(); }

void Gallery::Reset() {
    auto& s = State();
    // Pictures under way are finished before Reset returns, so none of them turns up in the folder
    // or the records of what follows.
    s.worker.WaitIdle();
    std::lock_guard lock(s.mutex);
    s.behaviour = Behaviour();
    s.folder.clear();
    ++s.generation;
}

// ---------------------------------------------------------------- the plugin's API

bool Gallery::CheckWritePermission() {
    auto& s = State();
    bool granted;
    {
        std::lock_guard lock(s.mutex);
        granted = s.behaviour.granted;
    }
    Record({{"call", "check"}, {"granted", granted}});
    return granted;
}

Operation<bool> Gallery::RequestWritePermission() {
    auto& s = State();
    auto* engine = Engine::CurrentOrNull();
    // Recorded before the engine check, so a request that gets no answer still leaves a trace.
    Record({{"call", "request"}});
    if (!engine) {
        Log::Error("Gallery: write permission requested without a running engine; no answer will come");
        return {};
    }
    double delay;
    uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        delay = s.behaviour.answerDelaySeconds;
        generation = s.generation;
    }
    auto promise = std::make_shared<Promise<bool>>();
    // The operation must be taken before the promise is moved away on the next line.
    Operation<bool> op = promise->operation();
    // The due time is absolute: asked at 10.0 with a delay of 0.5, the answer comes at the first
    // look with the clock at 10.5 or later.
    AnswerWhenDue(engine->unscaledTime() + delay, generation, std::move(promise));
    return op;
}

void Gallery::SaveImage(const Texture& texture, const std::string& album, const std::string& fileName) {
    auto& s = State();
    SaveJob job;
    job.album = album;
    job.fileName = fileName;
    json entry = {{"call", "save"}, {"album", Quoted(album)}, {"name", Quoted(fileName)}};
    bool granted;
    {
        std::lock_guard lock(s.mutex);
        // The settings are copied in one go under the lock, so a Configure during the save cannot
        // mix old and new ones.
        job.folder = s.folder;
        job.fails = s.behaviour.saveFails;
        job.failText = s.behaviour.saveError;
        granted = s.behaviour.granted;
    }
    if (std::string why = NameProblem(album, kMaxAlbumBytes); !why.empty())
        return RecordFailure(std::move(entry), "album refused: " + why);
    if (std::string why = NameProblem(fileName, kMaxFileNameBytes); !why.empty())
        return RecordFailure(std::move(entry), "file name refused: " + why);
    if (job.folder.empty()) return RecordFailure(std::move(entry), "no gallery folder");
    // As on the phone: without the permission the plugin cannot write.
    if (!granted) return RecordFailure(std::move(entry), "the write permission is not granted");
    if (texture.width() <= 0 || texture.height() <= 0)
        return RecordFailure(std::move(entry), "the picture has no pixels");

    // The pixels are read here, on the main thread (a texture drawn by the
    // GPU is read back now), so the worker holds its own copy.
    job.width = texture.width();
    job.height = texture.height();
    job.channels = texture.bytesPerPixel();
    // The cast makes the product a size_t before it can overflow an int. A row 3 pixels wide with
    // 4 bytes each takes 12 bytes.
    size_t stride = static_cast<size_t>(job.width) * job.channels;
    const uint8_t* pixels = texture.data();
    job.rows.resize(stride * job.height);
    // The texture's rows run bottom to top, so they are copied in reverse. With a height of 3,
    // output rows 0, 1 and 2 come from texture rows 2, 1 and 0.
    for (int y = 0; y < job.height; ++y)
        std::memcpy(job.rows.data() + stride * y, pixels + stride * (job.height - 1 - y), stride);
    s.worker.Submit(std::move(job));
}

}  // namespace rl::sdk

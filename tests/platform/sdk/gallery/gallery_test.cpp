// The gallery stand-in: pictures land as PNG files under album folders, names
// that could leave their folder are refused, nothing is overwritten, the
// permission answers as the services file says on a later frame, and every
// call is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "platform/render/Png.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/gallery/Gallery.h"
#include "tests/platform/device/TempDir.h"

using namespace rl;
using namespace rl::sdk;
using json = nlohmann::json;
using rl::testing::ReadFile;
using rl::testing::TempDir;
using rl::testing::WriteFile;
namespace fs = std::filesystem;

namespace {

// Drives the static Gallery against a temporary folder that is new for each test, and judges it by
// what a save or request leaves behind: files, log lines and the entries Records keeps under
// "gallery". Gallery, Services and Records are shared by the whole process, so the fixture resets
// them around each test. Settings go in through Configure before the call they should affect. Save
// blocks until the picture is dealt with, so its file and record can be read at once, while a
// permission request moves on only as StepUntilDone steps the engine.
const std::string kGameName = "Rosalume-12-18-2024 10:05:31-3";

class GalleryTest : public ::testing::Test {
public:
    void SetUp() override {
        Services::Reset();
        Gallery::Reset();
        // LastSave and the record counts look at whatever Records holds, so entries from an
        // earlier test must go before the first call of this one.
        Records::Clear();
        Gallery::Start(gallery.path());
    }
    void TearDown() override {
        Gallery::Reset();
        Services::Reset();
        // The recording test points Records at a TempDir local to its body, which is already
        // destroyed when this runs. The empty folder detaches Records from it before the next
        // test.
        Records::SetFolder({});
    }

    // A 3x2 picture whose corners tell top from bottom and left from right.
    static TexturePtr Picture(TextureFormat format = TextureFormat::RGB24) {
        auto t = Texture::Create(3, 2, format);
        t->Fill({0, 1, 0, 1});
        t->SetPixel(0, 0, {1, 0, 0, 1});       // bottom left
        // Half alpha tells the two formats apart: RGBA32 brings it back as about 0.5, while RGB24
        // has no alpha channel and reads back as 1.
        t->SetPixel(2, 1, {0, 0, 1, 0.5f});    // top right
        return t;
    }
    void Save(const std::string& album, const std::string& name) {
        // The pointer to the picture is a temporary that ends with this statement, before the wait
        // below. SaveImage therefore has to take what it needs from the texture before it returns.
        Gallery::SaveImage(*Picture(), album, name);
        Gallery::WaitForSaves();
    }
    void Configure(const std::string& section) {
        std::string error;
        // The section is pasted in as JSON text, so "{}" gives {"gallery": {}}. A failed ASSERT
        // here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Services::LoadText("{\"gallery\": " + section + "}", "test.json", error)) << error;
    }
    // Every file under the gallery folder, relative to it.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(gallery.path()))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), gallery.path()).string());
        // Directory iteration has no defined order, so sorting makes the list the same on each
        // run.
        std::sort(out.begin(), out.end());
        return out;
    }
    static json LastSave() {
        // Checks and requests are recorded under the same key, so the search goes backwards past
        // them to the newest save. With no save at all the result is a null json.
        auto saves = Records::Read("gallery");
        for (auto it = saves.rbegin(); it != saves.rend(); ++it)
            if ((*it)["call"] == "save") return *it;
        return {};
    }
    // Steps frames until the operation is over; the frame count it took.
    int StepUntilDone(const Operation<bool>& op) {
        int frames = 0;
        // The cap of 1000 frames, about 16.7 s of steps, turns an operation that never ends into a
        // failed check in the caller instead of a hang.
        while (op.pending() && frames < 1000) {
            engine.Step(1 / 60.f);
            ++frames;
        }
        return frames;
    }

    Engine engine;
    TempDir gallery;
};

TEST_F(GalleryTest, SavedPictureReadsBackAsPng) {
    for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
        SCOPED_TRACE(format == TextureFormat::RGB24 ? "RGB24" : "RGBA32");
        // Both rounds use the same picture name. In a shared album the second would be saved as
        // "(2)" and miss the path expected below.
        std::string album = format == TextureFormat::RGB24 ? "Album" : "Album RGBA";
        Gallery::SaveImage(*Picture(format), album, kGameName);
        Gallery::WaitForSaves();

        std::string path = gallery / (album + "/" + kGameName + ".png");
        std::string error;
        TexturePtr back = LoadPngFile(path, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width(), 3);
        EXPECT_EQ(back->height(), 2);
        // Textures count rows from the bottom and PNG stores them from the top, so a flip missing
        // on one side would bring green here instead of red.
        EXPECT_EQ(back->GetPixel(0, 0).r, 1.f) << "bottom row stays at the bottom";
        EXPECT_EQ(back->GetPixel(0, 1).g, 1.f);
        Color corner = back->GetPixel(2, 1);
        EXPECT_EQ(corner.b, 1.f);
        // Half of 255 is 127.5, stored as 127 or 128, which reads back as 0.498 or 0.502; hence
        // the tolerance.
        EXPECT_NEAR(corner.a, format == TextureFormat::RGB24 ? 1.f : 0.5f, 0.01f);

        json save = LastSave();
        EXPECT_EQ(save["album"], album);
        EXPECT_EQ(save["name"], kGameName);
        EXPECT_EQ(save["width"], 3);
        EXPECT_EQ(save["height"], 2);
        EXPECT_EQ(save["path"], path);
        EXPECT_EQ(save["bytes"], fs::file_size(path));
        EXPECT_FALSE(save.contains("error"));
    }
    EXPECT_EQ(Files().size(), 2u) << "no temporary files left beside the pictures";
}

TEST_F(GalleryTest, OddButPlainNamesAreKept) {
    // These sit just inside the rules: dots that are not exactly "." or "..", a colon, outer
    // spaces that must not be trimmed, and an album and a file name each exactly at its byte
    // limit.
    struct Case {
        std::string album, name;
    } cases[] = {
        {"Album", kGameName},
        {"Álbum de fotos", "Café: 10:05"},
        {"アルバム", "写真 1"},
        {" spaced ", " leading and trailing "},
        {"a..b", "..."},
        {std::string(Gallery::kMaxAlbumBytes, 'a'), std::string(Gallery::kMaxFileNameBytes, 'n')},
        {"-dash", ".hidden"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.album + " / " + c.name);
        Save(c.album, c.name);
        EXPECT_TRUE(fs::is_regular_file(gallery / (c.album + "/" + c.name + ".png"))) << LastSave().dump();
    }
}

TEST_F(GalleryTest, NamesThatCouldLeaveTheirFolderAreRefused) {
    // The NUL case gives its length because a plain literal would stop at "a", a valid name.
    // "\xc2\x85" is U+0085, a control character that takes two bytes in UTF-8. The last row has to
    // be too long for an album and for a file name alike, so it counts on the file limit being no
    // larger than the album limit.
    struct Case {
        std::string name;
        const char* problem;
    } cases[] = {
        {"", "empty"},
        {".", "own or parent"},
        {"..", "own or parent"},
        {"/etc/passwd", "path separator"},
        {"../up", "path separator"},
        {"a/b", "path separator"},
        {"a\\b", "path separator"},
        {"C:\\photos", "path separator"},
        {std::string("a\0b", 3), "NUL"},
        {"tab\there", "control character"},
        {"line\nbreak", "control character"},
        {"del\x7f", "control character"},
        {"c1\xc2\x85", "control character"},
        {"\xff\xfe", "not valid UTF-8"},
        {"\xc0\xaf", "not valid UTF-8"},      // an overlong "/"
        {"\xed\xa0\x80", "not valid UTF-8"},  // a lone surrogate
        {std::string(Gallery::kMaxAlbumBytes + 1, 'x'), "longer than"},
    };
    for (auto& c : cases) {
        // Each bad name is tried in both places, paired with a good one, so the refusal can only
        // come from the argument under test.
        for (bool asAlbum : {true, false}) {
            SCOPED_TRACE(std::string(asAlbum ? "album " : "file ") + Printable(c.name));
            // A new capture for each attempt is what lets the check below demand exactly one line.
            LogCapture log;
            if (asAlbum) Save(c.name, "photo");
            else Save("Album", c.name);
            auto lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, LogLevel::Error);
            EXPECT_NE(lines[0].text.find("'" + Printable(c.name) + "'"), std::string::npos) << lines[0].text;
            EXPECT_NE(lines[0].text.find(c.problem), std::string::npos) << lines[0].text;
            EXPECT_NE(LastSave()["error"].get<std::string>().find(c.problem), std::string::npos);
            EXPECT_TRUE(Files().empty());
        }
    }
    LogCapture log;
    // The file limit gets its own check one byte over, 201 against 200, because the table's long
    // name is measured from the album limit.
    Save("Album", std::string(Gallery::kMaxFileNameBytes + 1, 'n'));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "longer than 200 bytes"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(GalleryTest, ExistingFileIsKeptAndTheNewPictureNumbered) {
    fs::create_directories(gallery / "Album");
    WriteFile(gallery / "Album/photo.png", "an older picture");
    fs::create_directory(gallery / "Album/photo (2).png");                   // a folder takes a name too
    fs::create_symlink(gallery / "elsewhere.png", gallery / "Album/photo (3).png");  // and a dangling link
    // The plain name, (2) and (3) are taken by a file, a folder and a link, so these two saves
    // must get (4) and (5). The link's target does not exist: a check that follows links would
    // call (3) free, and the write would then create elsewhere.png outside the album.
    Save("Album", "photo");
    Save("Album", "photo");
    EXPECT_EQ(ReadFile(gallery / "Album/photo.png"), "an older picture");
    EXPECT_FALSE(fs::exists(gallery / "elsewhere.png")) << "nothing written through the link";
    EXPECT_TRUE(fs::is_regular_file(gallery / "Album/photo (4).png"));
    EXPECT_TRUE(fs::is_regular_file(gallery / "Album/photo (5).png"));
    EXPECT_EQ(LastSave()["path"], gallery / "Album/photo (5).png");
    EXPECT_EQ(LastSave()["name"], "photo") << "the record keeps the name the game gave";
}

TEST_F(GalleryTest, PermissionAnswersAsConfiguredOnALaterFrameOnTheMainThread) {
    struct Case {
        const char* section;
        bool before, answer, after;
    } cases[] = {
        {R"({})", true, true, true},
        {R"({"permission": "denied"})", false, true, true},
        {R"({"permission": "denied", "request_answer": "deny"})", false, false, false},
        {R"({"request_answer": "deny"})", true, true, true},  // a refusal does not take back a grant
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.section);
        // Each load has to replace the state before it, not merge with it. Row 2 ends granted yet
        // row 3 must start denied, and row 3 ends denied yet row 4, which names no permission,
        // must start granted.
        Configure(c.section);
        EXPECT_EQ(Gallery::CheckWritePermission(), c.before);
        Operation<bool> op = Gallery::RequestWritePermission();
        // A default id matches no running thread, so the comparison below also fails if the
        // callback never ran.
        std::thread::id answeredOn;
        op.Then([&](const Operation<bool>&) { answeredOn = std::this_thread::get_id(); });
        EXPECT_TRUE(op.pending()) << "never inside the call";
        int frames = StepUntilDone(op);
        ASSERT_TRUE(op.succeeded());
        // 0.5 s at 1/60 s a frame is 30 frames. This is only a lower bound, so a slightly later
        // answer passes.
        EXPECT_GE(frames, 30) << "the default 0.5 s of answer delay";
        EXPECT_EQ(op.value(), c.answer);
        // One more frame leaves room for a callback that comes after the result is set, before its
        // captured local is read.
        engine.Step(1 / 60.f);
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
        EXPECT_EQ(Gallery::CheckWritePermission(), c.after);
    }
    Configure(R"({"answer_delay_seconds": 0})");
    Operation<bool> quick = Gallery::RequestWritePermission();
    EXPECT_TRUE(quick.pending()) << "no delay still answers in a later frame";
    EXPECT_GE(StepUntilDone(quick), 1);
    EXPECT_TRUE(quick.succeeded());
}

TEST_F(GalleryTest, RequestStillOnItsWayIsDroppedByReset) {
    Operation<bool> op = Gallery::RequestWritePermission();
    // No frame has passed since the request, so the configured answer cannot have arrived and the
    // failure must come from Reset.
    Gallery::Reset();
    StepUntilDone(op);
    EXPECT_TRUE(op.failed()) << "nobody waits for ever";
    EXPECT_EQ(op.error().code, kOperationAbandoned);
}

TEST_F(GalleryTest, BadSettingsWarnAndKeepTheDefaults) {
    {
        LogCapture log;
        // Values of the right kind but outside the allowed set only warn: Configure still asserts
        // that the load succeeds. A value of the wrong kind, as with save_fails below, makes the
        // whole load fail.
        Configure(R"({"permission": "maybe", "request_answer": "later", "answer_delay_seconds": -1})");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'gallery.permission' must be granted or denied"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'gallery.request_answer' must be grant or deny"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'gallery.answer_delay_seconds' must be a number"));
        EXPECT_TRUE(Gallery::CheckWritePermission());
    }
    std::string error;
    EXPECT_FALSE(Services::LoadText(R"({"gallery": {"save_fails": "yes"}})", "kind.json", error));
    EXPECT_NE(error.find("'gallery.save_fails' must be true or false"), std::string::npos) << error;
}

TEST_F(GalleryTest, SavesThatCannotHappenAreLoggedAndRecorded) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and reach the fixture through this reference. That works
        // because GalleryTest's members are public; protected ones could not be used through a
        // base reference from the test's derived class.
        std::function<void(GalleryTest&)> arrange;
        const char* error;
    } cases[] = {
        {"configured failure", [](GalleryTest& t) { t.Configure(R"({"save_fails": true, "save_error": "disk full"})"); },
         "disk full"},
        {"permission denied", [](GalleryTest& t) { t.Configure(R"({"permission": "denied"})"); }, "not granted"},
        {"no gallery folder", [](GalleryTest&) { Gallery::Start(""); }, "no gallery folder"},
        {"gallery folder is a file",
         [](GalleryTest& t) {
             WriteFile(t.gallery / "plain", "not a folder");
             Gallery::Start(t.gallery / "plain");
         },
         "cannot create folder"},
        {"album is a file", [](GalleryTest& t) { WriteFile(t.gallery / "Album", "not a folder"); }, "cannot create folder"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier rows leave settings, a changed gallery folder or stray files behind, so each row
        // starts over. The arrangement comes after Start because two rows call Start again with a
        // folder that cannot work.
        Services::Reset();
        Gallery::Reset();
        fs::remove_all(gallery.path());
        fs::create_directory(gallery.path());
        Gallery::Start(gallery.path());
        c.arrange(*this);
        LogCapture log;
        Save("Album", kGameName);
        EXPECT_TRUE(log.Contains(LogLevel::Error, kGameName)) << "the line names the picture";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        EXPECT_NE(LastSave()["error"].get<std::string>().find(c.error), std::string::npos) << LastSave().dump();
        EXPECT_FALSE(LastSave().contains("path"));
        EXPECT_FALSE(fs::exists(gallery / ("Album/" + kGameName + ".png")));
    }
    // Relies on the album row being last in the table: its plain file is still there and must not
    // have been replaced by a folder.
    EXPECT_EQ(ReadFile(gallery / "Album"), "not a folder");
}

TEST_F(GalleryTest, EveryCallIsRecordedInTheDataFolder) {
    TempDir data;
    Records::SetFolder(data.path());
    // With no request_answer given, the request is granted. The check therefore records false, the
    // answer true, and the last save below is allowed only because the request came first.
    Configure(R"({"permission": "denied", "answer_delay_seconds": 0})");
    Gallery::CheckWritePermission();
    Operation<bool> op = Gallery::RequestWritePermission();
    // The answer has to arrive before the saves, or its record would not be the third line.
    StepUntilDone(op);
    Save("Album", "a/b");
    Save("Album", kGameName);

    std::vector<json> lines;
    std::istringstream in(ReadFile(data / "gallery.jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (json{{"call", "check"}, {"granted", false}}));
    EXPECT_EQ(lines[1], (json{{"call", "request"}}));
    EXPECT_EQ(lines[2], (json{{"call", "request_answer"}, {"granted", true}}));
    EXPECT_EQ(lines[3]["name"], "a/b");
    EXPECT_TRUE(lines[3].contains("error"));
    EXPECT_EQ(lines[4]["path"], gallery / ("Album/" + kGameName + ".png"));
    EXPECT_EQ(Records::Read("gallery"), lines) << "memory holds what the file holds";

    // A raw 0xff byte cannot be written out as JSON text, so the record holds the four characters
    // \xff in its place.
    Save("Album", "bad\xff");
    EXPECT_EQ(Records::Read("gallery").back()["name"], "bad\\xff") << "a name that is not UTF-8 is recorded printably";
}

}  // namespace

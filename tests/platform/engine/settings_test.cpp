// The stored settings: one odd value, odd file or failed save never costs the
// other keys, and the file a run could not read is never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "tests/platform/engine/FileFixtures.h"

using namespace rl;
using namespace rl::testing;
namespace fs = std::filesystem;

namespace {

// The first store goes out of scope before the second one opens the file, so the values checked
// below can only have come from disk. The name mixes a non-ASCII letter with quotes, so both the
// UTF-8 bytes and the JSON escaping have to survive the trip.
TEST(Settings, DefaultsWritesAndReopen) {
    TempDir dir;
    std::string file = dir / "settings.json";
    {
        SettingsStore s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("PPLANG", -1), -1);
        EXPECT_EQ(s.GetString("name", "none"), "none");
        s.SetInt("PPLANG", 5);
        s.SetString("name", "Élodie \"quoted\"");
        s.SetFloat("seconds", 12.5f);
        // 0.1 has no exact binary form, so the file has to hold enough digits to give the same
        // float back. That is why it is compared with EXPECT_EQ below, while EXPECT_FLOAT_EQ would
        // let the last few bits differ.
        s.SetFloat("tenth", 0.1f);
        EXPECT_FALSE(fs::exists(file)) << "a write alone changes memory only";
        ASSERT_TRUE(s.Save());
    }
    SettingsStore again;
    again.Open(file);
    EXPECT_EQ(again.GetInt("PPLANG", -1), 5);
    EXPECT_EQ(again.GetString("name"), "Élodie \"quoted\"");
    EXPECT_FLOAT_EQ(again.GetFloat("seconds"), 12.5f);
    EXPECT_EQ(again.GetFloat("tenth"), 0.1f) << "a float comes back to the same float";
    EXPECT_TRUE(again.HasKey("name"));
    again.DeleteKey("name");
    EXPECT_FALSE(again.HasKey("name"));

    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "settings.json") << "no temporary file is left behind";
}

// Open moves the damaged file to the .corrupt name, which leaves settings.json free, so the Save
// that follows works. Each case has a folder of its own, so the .corrupt name is not taken by the
// case before it.
TEST(Settings, FilesThatAreNotAJsonObjectAreKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
    };
    // Two of the cases still hold a readable PPLANG of 1: the truncated one, and the one with a
    // lone Latin-1 byte. GetInt must give the default -1 all the same, so nothing is kept from a
    // file that is only partly good. The 100000 open brackets would use up the stack of a parser
    // that calls itself once per level.
    const Case cases[] = {
        {"truncated", "{\"PPLANG\": 1"},
        {"empty", ""},
        {"array", "[1,2]"},
        {"text", "\"PPLANG\""},
        {"binary", "\x01\x02\xff"},
        {"text that is not UTF-8", "{\"PPLANG\": 1, \"name\": \"caf\xe9\"}"},
        {"deep and unclosed", "{\"a\": " + std::string(100000, '[')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir / "settings.json";
        WriteFile(file, c.content);
        LogCapture log;
        SettingsStore s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("PPLANG", -1), -1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "settings.json is unusable"));
        EXPECT_EQ(ReadFile(file + ".corrupt"), c.content) << "the damaged file is kept for a look";
        s.SetInt("PPLANG", 2);
        EXPECT_TRUE(s.Save());
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("PPLANG", -1), 2);
    }
}

TEST(Settings, ACorruptFileThatCannotBeMovedAsideIsNotReplaced) {
    TempDir dir;
    std::string file = dir / "settings.json";
    WriteFile(file, "{\"PPLANG\": 1");
    // A rename cannot put a file over a folder, and the child folder keeps the name from being
    // cleared with a plain remove.
    fs::create_directories(file + ".corrupt/earlier");  // the name to move it to is taken
    // Taken before Open, so a change made by either Open or Save would show in the comparison at
    // the end.
    std::string before = Fingerprint(file);
    LogCapture log;
    SettingsStore s;
    s.Open(file);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be moved aside"));
    s.SetInt("PPLANG", 2);
    EXPECT_FALSE(s.Save());
    // The second failure has the same cause as the first, so it returns false again but adds no
    // second line to the log.
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(log.Count("not saved"), 1);
    EXPECT_EQ(Fingerprint(file), before);
    EXPECT_EQ(ReadFile(file), "{\"PPLANG\": 1");
}

TEST(Settings, AnOddValueIsDroppedAndNamedWhileTheGoodKeysLoad) {
    struct Case {
        std::string value;
        const char* reason;
    };
    // 1e39 is above the largest float, about 3.4e38. 2147483648 is 2^31, one more than an int32_t
    // holds, and -2147483649 is one less than its minimum. 18446744073709551615 is 2^64 - 1, and
    // its reason spells the number out, so a value wrapped to -1 on the way would be caught. The
    // last value has 100001 brackets each way: it is valid JSON, however deep, and so costs one
    // key and not the file.
    const Case cases[] = {
        {"[1]", "an array, not a number or a text"},
        {"{\"x\": 1}", "an object, not a number or a text"},
        {"true", "a boolean, not a number or a text"},
        {"null", "null, not a number or a text"},
        {"1e39", "does not fit a 32-bit float"},
        {"-1e39", "does not fit a 32-bit float"},
        {"18446744073709551615", "18446744073709551615 does not fit a 32-bit integer"},
        {"2147483648", "does not fit a 32-bit integer"},
        {"-2147483649", "does not fit a 32-bit integer"},
        {"99999999999", "does not fit a 32-bit integer"},
        {"[" + std::string(100000, '[') + std::string(100001, ']'), "an array"},
    };
    for (const Case& c : cases) {
        // The nested array is 200002 characters long, so the trace shows just the start of a
        // value.
        SCOPED_TRACE(c.value.substr(0, 32));
        TempDir dir;
        std::string file = dir / "settings.json";
        // The odd key stands between good ones, so the reader has to carry on after it: PPLANG
        // comes before it, name and seconds after.
        WriteFile(file, "{\"PPLANG\": 7, \"odd\": " + c.value + ", \"name\": \"hola\", \"seconds\": 2.5}");
        LogCapture log;
        SettingsStore s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("PPLANG", -1), 7);
        EXPECT_EQ(s.GetString("name"), "hola");
        EXPECT_EQ(s.GetFloat("seconds"), 2.5f);
        EXPECT_FALSE(s.HasKey("odd"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'odd' dropped: ")) << "the line names the key";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.reason));
        EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
        EXPECT_FALSE(fs::exists(file + ".corrupt"));
        ASSERT_TRUE(s.Save());
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("PPLANG", -1), 7) << "what was saved back loads cleanly";
    }
}

TEST(Settings, ValuesAtTheLimitsOfTheirKindLoad) {
    TempDir dir;
    std::string file = dir / "settings.json";
    // The value of "big" is FLT_MAX written out as a double, so it is the last one that fits.
    // 1e-50 lies below the smallest float above zero, about 1.4e-45, and is rounded to 0 instead
    // of being dropped like a number that is too large.
    WriteFile(file,
              "{\"max\": 2147483647, \"min\": -2147483648, \"zero\": -0, \"big\": 3.4028234663852886e+38,"
              " \"tiny\": 1e-50, \"twice\": 1, \"twice\": 2}");
    LogCapture log;
    SettingsStore s;
    s.Open(file);
    EXPECT_EQ(s.GetInt("max"), INT32_MAX);
    EXPECT_EQ(s.GetInt("min"), INT32_MIN);
    // The default 9 differs from the stored 0, so a key that had been dropped could not pass for
    // one that loaded. The read of "tiny" uses the same trick.
    EXPECT_EQ(s.GetInt("zero", 9), 0);
    EXPECT_EQ(s.GetFloat("big"), FLT_MAX);
    EXPECT_EQ(s.GetFloat("tiny", 9), 0.0f);
    // For a repeated key the last value wins, and the file is still accepted, with a warning.
    EXPECT_EQ(s.GetInt("twice"), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'twice' is given more than once"));
}

TEST(Settings, WritesTheFileCannotHoldAreRefusedAndTheOldValueStays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<bool(SettingsStore&)> write;
        const char* reason;
    };
    // JSON has no way to write NaN or an infinity. The texts break UTF-8 in four ways: e9 opens a
    // sequence that nothing follows, c0 af is a two-byte form of '/', ed a0 80 encodes the
    // surrogate U+D800, and f0 9f 91 lacks its fourth byte. The setter has to refuse them, so that
    // the mistake shows at the call and not at a later save.
    const Case cases[] = {
        {"NaN", [&](SettingsStore& s) { return s.SetFloat("value", nan); }, "NaN"},
        {"+inf", [&](SettingsStore& s) { return s.SetFloat("value", inf); }, "infinite"},
        {"-inf", [&](SettingsStore& s) { return s.SetFloat("value", -inf); }, "infinite"},
        {"Latin-1 text", [](SettingsStore& s) { return s.SetString("value", "caf\xe9"); }, "not valid UTF-8"},
        {"overlong", [](SettingsStore& s) { return s.SetString("value", "\xc0\xaf"); }, "not valid UTF-8"},
        {"surrogate", [](SettingsStore& s) { return s.SetString("value", "\xed\xa0\x80"); }, "not valid UTF-8"},
        {"cut short", [](SettingsStore& s) { return s.SetString("value", "\xf0\x9f\x91"); }, "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir / "settings.json";
        SettingsStore s;
        s.Open(file);
        s.SetInt("PPLANG", 4);
        s.SetString("value", "before");
        LogCapture log;
        EXPECT_FALSE(c.write(s));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'value' not set"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.reason));
        EXPECT_EQ(s.GetString("value"), "before");
        // A refused write must leave nothing behind that spoils the next save, so the old value
        // and the untouched key are both read back from disk.
        ASSERT_TRUE(s.Save());
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetString("value"), "before");
        EXPECT_EQ(again.GetInt("PPLANG"), 4);
    }
    // No file is opened here: setters check keys and values even when the store lives in memory
    // only.
    SettingsStore s;
    LogCapture log;
    EXPECT_FALSE(s.SetInt("\xff" "key", 1));
    EXPECT_FALSE(s.HasKey("\xff" "key"));
    // The bad byte appears in the log as the four characters \xff, so the log line itself stays
    // readable text.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'\\xffkey' not set: the key is not valid UTF-8"));
    EXPECT_TRUE(s.SetString("crown", "\xf0\x9f\x91\x91")) << "four-byte UTF-8 is text like any other";
}

TEST(Settings, IntegerReadsOfFloatsAreRangeChecked) {
    struct Case {
        const char* stored;  // as the file holds it
        int32_t read;        // GetInt(key, -7)
        bool warned;
    };
    // Reads cut toward zero, so 12.7 gives 12 and -12.7 gives -12. Converting a float outside the
    // int32_t range is undefined in C++, so the range has to be checked before the cast. The
    // limits are not symmetric: -2^31 is a valid int32_t and is read, while +2^31 is one too many
    // and gives the default.
    const Case cases[] = {
        {"12.7", 12, false},
        {"-12.7", -12, false},
        {"2147483520.0", 2147483520, false},  // the largest float below 2^31
        {"-2147483648.0", INT32_MIN, false},
        {"2147483648.0", -7, true},
        {"-2147483904.0", -7, true},  // the next float below -2^31
        {"1e30", -7, true},
        {"-1e30", -7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        std::string file = dir / "settings.json";
        WriteFile(file, std::string("{\"played\": ") + c.stored + "}");
        LogCapture log;
        SettingsStore s;
        s.Open(file);
        // With a fraction or an exponent the number loads as a float and is kept, even where no
        // integer can hold it. 2147483648 without the ".0" is dropped at load, as the odd value
        // test shows. Here it is just the integer read that is refused.
        ASSERT_TRUE(s.HasKey("played"));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetInt("played", -7), c.read);
        EXPECT_EQ(log.Count("'played' holds"), c.warned ? 1 : 0) << "said once, not once per read";
        // Storing the same number again counts as a new value: the next bad read logs a second
        // line, which takes the count from 1 to 2.
        s.SetFloat("played", std::strtof(c.stored, nullptr));
        EXPECT_EQ(s.GetInt("played", -7), c.read);
        EXPECT_EQ(log.Count("'played' holds"), c.warned ? 2 : 0) << "a new value is worth a new line";
    }
}

// Damaged text is moved to .corrupt and a new file may then be saved. What cannot be read at all
// is treated differently: it stays at its path, gets no .corrupt copy, and makes each Save of this
// store fail.
TEST(Settings, OddThingsAtThePathAreLeftInPlaceAndNeverReplaced) {
    for (const OddFile& odd : OddFiles()) {
        SCOPED_TRACE(odd.name);
        // Root can read a file whatever its permission bits say, so under root these cases would
        // open normally and the expected error would not come.
        if (odd.rootReadsIt && RunningAsRoot()) continue;
        TempDir dir;
        std::string file = dir / "settings.json";
        odd.make(file);
        std::string before = Fingerprint(file);
        LogCapture log;
        SettingsStore s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("PPLANG", -1), -1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "settings.json cannot be read"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, odd.problem));

        s.SetInt("PPLANG", 1);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.Save());
        EXPECT_EQ(log.Count("not saved"), 1);
        EXPECT_EQ(s.GetInt("PPLANG", -1), 1) << "the run keeps its settings in memory";
        EXPECT_EQ(Fingerprint(file), before);
        EXPECT_FALSE(fs::exists(file + ".corrupt"));
        for (auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename(), "settings.json") << "nothing is written beside it either";
        if (odd.rootReadsIt) ::chmod(file.c_str(), 0600);
    }
}

// This covers loading through the link only; nothing is saved through it here.
TEST(Settings, ASymlinkToAFileIsFollowed) {
    TempDir dir;
    WriteFile(dir / "kept.json", "{\"PPLANG\": 6}");
    fs::create_symlink(dir / "kept.json", dir / "settings.json");
    SettingsStore s;
    s.Open(dir / "settings.json");
    EXPECT_EQ(s.GetInt("PPLANG"), 6);
}

TEST(Settings, StaleTemporariesGoAtOpenAndTakenNamesDoNotFailASave) {
    TempDir dir;
    std::string file = dir / "settings.json";
    WriteFile(file, "{\"PPLANG\": 3}");
    // Temporary names end in a process id and a number, as the stem further down shows. 99999999
    // is above the highest process id Linux gives out, so no running process can own this file.
    WriteFile(file + ".tmp.99999999.4", "{\"PPLANG\": 9");  // a run killed mid-save
    LogCapture log;
    SettingsStore s;
    s.Open(file);
    EXPECT_FALSE(fs::exists(file + ".tmp.99999999.4"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "removed 1 temporary file"));
    EXPECT_EQ(s.GetInt("PPLANG"), 3);

    long long next = NextTemporaryNumber();
    ASSERT_GE(next, 0);
    std::string stem = file + ".tmp." + std::to_string(::getpid()) + ".";
    // Takes the next three names this process would use; if the next number is 7, then 7, 8 and 9
    // are taken. Save has to move on to a free one. They are written after Open, so its cleanup
    // cannot clear them first.
    for (long long n = next; n < next + 3; ++n) WriteFile(stem + std::to_string(n), "taken");
    s.SetInt("PPLANG", 4);
    EXPECT_TRUE(s.Save());
    SettingsStore again;
    again.Open(file);
    EXPECT_EQ(again.GetInt("PPLANG"), 4);
}

TEST(Settings, AFailingSaveIsLoggedOncePerCauseAndReturnsFalseEachTime) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> breakIt, mendIt;
        bool rootWritesAnyway;
    };
    // Mode 0500 takes away the right to create entries in the folder, so a temporary file cannot
    // be made. Root is not held back by that, hence the flag that skips the case.
    const Case cases[] = {
        {"read-only folder", [](const TempDir& d) { ::chmod(d.path().c_str(), 0500); },
         [](const TempDir& d) { ::chmod(d.path().c_str(), 0700); }, true},
        // The rename has to fail: a folder with something in it holds the name.
        {"folder in the file's place",
         [](const TempDir& d) {
             // The file has to go first, since a folder cannot be created under a name that a file
             // holds.
             fs::remove(d / "settings.json");
             fs::create_directories(d / "settings.json/blocker");
         },
         [](const TempDir& d) { fs::remove_all(d / "settings.json"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootWritesAnyway && RunningAsRoot()) continue;
        TempDir dir;
        std::string file = dir / "settings.json";
        SettingsStore s;
        s.Open(file);
        s.SetInt("taps", 0);
        ASSERT_TRUE(s.Save());
        std::string saved = ReadFile(file);

        c.breakIt(dir);
        LogCapture log;
        // Each round changes the value in memory although the save fails, so the store has reached
        // 27 while the disk still has 0 or no file at all.
        for (int tap = 1; tap <= 27; ++tap) {
            s.SetInt("taps", tap);
            EXPECT_FALSE(s.Save());
        }
        EXPECT_EQ(log.Count("not saved"), 1);
        for (auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
        // Only the read-only case still has an old file to compare; the other one removed it to
        // put a folder in its place.
        if (c.rootWritesAnyway) {
            EXPECT_EQ(ReadFile(file), saved) << "the old file stays whole";
        }

        c.mendIt(dir);
        // Nothing is set again before this save. It has to write the 27 left in memory by the
        // failed rounds.
        EXPECT_TRUE(s.Save());
        EXPECT_TRUE(log.Contains(LogLevel::Info, "saved"));
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("taps"), 27);
        c.breakIt(dir);
        EXPECT_FALSE(s.Save());
        EXPECT_EQ(log.Count("not saved"), 2) << "a fault that comes back after a good save is news";
        // A folder left at 0500 lets nobody but root delete what is in it, so access is given back
        // before the case ends.
        c.mendIt(dir);
    }
}

// The host defers saves through a frame: the frame's saves become one write
// once it is shown, holding the last values; a failing flush says so.
TEST(Settings, DeferredSavesAreOneWriteAtTheFlushWithTheLastValues) {
    TempDir dir;
    std::string file = dir / "settings.json";
    SettingsStore s;
    s.Open(file);
    s.DeferSaves(true);
    EXPECT_TRUE(s.FlushDeferred()) << "nothing due, nothing written";
    EXPECT_EQ(s.saves(), 0);
    for (int tap = 1; tap <= 3; ++tap) {
        s.SetInt("taps", tap);
        // While saves are deferred, true means that the save was noted, not that it reached the
        // disk. A write error comes out of FlushDeferred instead.
        EXPECT_TRUE(s.Save());
    }
    EXPECT_FALSE(fs::exists(file)) << "the frame's saves wait for its end";
    ASSERT_TRUE(s.FlushDeferred());
    EXPECT_EQ(s.saves(), 1);
    EXPECT_TRUE(s.FlushDeferred());
    EXPECT_EQ(s.saves(), 1) << "a flush with nothing due writes nothing";
    {
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("taps"), 3);
    }

    // Ending the deferral writes what is still due.
    s.SetInt("taps", 4);
    s.Save();
    // Switching deferral off does the write itself, so the count goes from 1 to 2 with no call to
    // FlushDeferred.
    s.DeferSaves(false);
    EXPECT_EQ(s.saves(), 2);
    {
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("taps"), 4);
    }
    // No value has changed since the last write, yet the count goes from 2 to 3: a direct Save
    // does not skip an unchanged store.
    EXPECT_TRUE(s.Save()) << "without deferral a save writes at once";
    EXPECT_EQ(s.saves(), 3);

    // A flush that cannot write reports it.
    s.DeferSaves(true);
    fs::remove(file);
    fs::create_directories(dir / "settings.json/blocker");
    LogCapture log;
    s.SetInt("taps", 5);
    EXPECT_TRUE(s.Save());
    EXPECT_FALSE(s.FlushDeferred());
    EXPECT_EQ(log.Count("not saved"), 1);
}

// The text reader is what opening a file runs on its bytes (the fuzz target
// drives the text reader alone): over the seed files, both keep the same
// values, refuse the same files, and what they keep reads back unchanged.
TEST(Settings, ReadingTheTextOfAFileKeepsWhatOpeningItKeeps) {
    const fs::path seeds = fs::path(ROSALUME_SOURCE_DIR) / "fuzz/corpus/settings";
    int files = 0, refused = 0;
    for (auto& seed : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(seed.path().filename().string());
        ++files;
        std::string text = ReadFile(seed.path());
        TempDir dir;
        std::string file = dir / "settings.json";
        WriteFile(file, text);
        LogCapture log;
        SettingsStore opened;
        opened.Open(file);
        SettingsStore read;
        // If Read merged instead of replacing, this 99 would remain for seeds without a PPLANG and
        // the texts would differ.
        read.SetInt("PPLANG", 99);  // reading replaces what the store held
        std::string problem = read.Read(text, "seed");
        EXPECT_EQ(read.Text(), opened.Text());
        // Read returns an empty text on success and the problem otherwise. The two paths agree
        // when a problem comes back exactly for those files that Open moved to .corrupt.
        EXPECT_EQ(!problem.empty(), fs::exists(file + ".corrupt"));
        if (!problem.empty()) {
            ++refused;
            // A refused text leaves an empty store, not the earlier contents: the 99 set above is
            // gone too.
            EXPECT_EQ(read.Text(), "{}\n");
            continue;
        }
        SettingsStore again;
        EXPECT_EQ(again.Read(read.Text(), "saved"), "");
        EXPECT_EQ(again.Text(), read.Text());
        ASSERT_TRUE(opened.Save());
        EXPECT_EQ(ReadFile(file), read.Text()) << "Text() is what Save() writes";
    }
    // Guards the test itself: with no seeds, or with seeds of one kind only, the loop could pass
    // while one of its branches had not run.
    EXPECT_GT(files - refused, 0);
    EXPECT_GT(refused, 0);
}

TEST(Settings, StaticFacadeUsesTheRunningEngine) {
    // The static calls below carry no store of their own and work on this engine's settings, so it
    // has to exist before the first of them.
    Engine engine;
    Settings::SetInt("PP_SOUND", 0);
    // The stored 0 differs from the default 1, so a zero must not be taken for a missing key.
    EXPECT_EQ(Settings::GetInt("PP_SOUND", 1), 0);
    EXPECT_TRUE(Settings::Save());  // no file: memory only, and that is not a failure
}

}  // namespace

// The text table: look-ups, content errors, and the start-up language.
#include <gtest/gtest.h>

#include <string>

#include "localization/Texts.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {
namespace {

// Languages in an order of their own: the table must follow the header.
constexpr const char* kTable =
    "Code,RU,EN,ES,FR,PT,IT,DE\n"
    "PLAY,Играть,Play,Jugar,Jouer,Jogar,Gioca,Spielen\n"
    "\n"
    ",a stray line that begins with a comma\n"
    "GREETING,\"Привет, друг\",\"Hello, friend\",\"Hola, amigo\",\"Salut, ami\",\"Olá, amigo\",\"Ciao, amico\",\"Hallo, Freund\"\n"
    "EMPTY,,,,,,,\n"
    "SPACED, Да , Yes , Sí , Oui , Sim , Sì , Ja \n"
    "BREAK,a<br>b,a<br>b,a<br>b,a<br>b,a<br>b,a<br>b,a<br>b\r\n";

// The header puts RU first, so a look-up that counted columns in the enum's order would return the
// wrong language. Five codes are expected from seven lines after the header, because the blank
// line and the line led by a comma give no row.
TEST(Texts, LooksUpEveryLanguageByItsColumn) {
    LogCapture log;
    Texts texts(kTable);
    ASSERT_TRUE(texts.IsBuilt());
    EXPECT_EQ(texts.CodeCount(), 5u);
    EXPECT_EQ(texts.GetText(LanguageCode::EN, "PLAY"), "Play");
    EXPECT_EQ(texts.GetText(LanguageCode::RU, "PLAY"), "Играть");
    EXPECT_EQ(texts.GetText(LanguageCode::DE, "PLAY"), "Spielen");
    EXPECT_EQ(texts.GetText(LanguageCode::ES, "GREETING"), "Hola, amigo");
    // Blanks around an unquoted text are part of it, so the look-up returns them untrimmed.
    EXPECT_EQ(texts.GetText(LanguageCode::IT, "SPACED"), " Sì ");
    // GetText hands the tag out as stored; turning it into a line break is left to FormatText.
    EXPECT_EQ(texts.GetText(LanguageCode::FR, "BREAK"), "a<br>b");
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Texts: first row: Code=PLAY RU=Играть EN=Play"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Texts: column DE"));
}

// A miss and an empty text give different answers. An unknown code comes back with " Key Not
// Found" appended, so the empty code leaves only that suffix with its leading blank. A known code
// with an empty cell gives NoTextFound.
TEST(Texts, MissesAndEmptyTextsAreNeverEmpty) {
    Texts texts(kTable);
    struct Case {
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {"NOPE", "NOPE Key Not Found"},
        {"", " Key Not Found"},
        {"play", "play Key Not Found"},  // codes are exact
        {"EMPTY", "NoTextFound"},
    };
    // The EMPTY row has seven commas and so eight fields, as many as the header; it counts as a
    // full row whose texts are empty, not as a short one.
    for (const Case& c : cases)
        for (int l = 0; l < kLanguageCount; ++l) EXPECT_EQ(texts.GetText(LanguageCode(l), c.code), c.shown) << c.code;
    // Find tells the two cases apart where GetText only shows words: null means there is no such
    // code, while a pointer to an empty string means the code exists without a text.
    EXPECT_EQ(texts.Find(LanguageCode::EN, "NOPE"), nullptr);
    ASSERT_NE(texts.Find(LanguageCode::EN, "EMPTY"), nullptr);
    EXPECT_EQ(*texts.Find(LanguageCode::EN, "EMPTY"), "");
}

// Both 9 and -1 lie outside the range 0 to 6 and must miss without indexing a column. The capture
// starts after the table is built and spans both look-ups, so the count of one shows that the
// second miss adds no further warning.
TEST(Texts, ALanguageOutsideTheSevenMissesAndWarnsOnce) {
    Texts texts(kTable);
    LogCapture log;
    EXPECT_EQ(texts.GetText(LanguageCode(9), "PLAY"), "PLAY Key Not Found");
    EXPECT_EQ(texts.GetText(LanguageCode(-1), "PLAY"), "PLAY Key Not Found");
    EXPECT_EQ(log.Count("there is no language"), 1);
}

struct BrokenTable {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char* name;
    // A bare pointer that owns nothing. Text made at run time therefore comes from the constants
    // at namespace scope below; the c_str() of a temporary string would dangle before the test
    // ran.
    const char* text;
    const char* error;  // a line the log must hold
};
// Test logs name a case by its name, not by its bytes.
void PrintTo(const BrokenTable& c, std::ostream* os) { *os << c.name; }


constexpr const char* kHeader = "Code,EN,ES,FR,PT,IT,DE,RU\n";

// The result is a temporary when passed straight to a Texts constructor and is gone after that
// statement, so later look-ups depend on the table keeping its own copy of what it needs.
std::string WithHeader(const char* rows) { return std::string(kHeader) + rows; }

class TextsContentErrors : public testing::TestWithParam<BrokenTable> {};

// Each case needs two error lines, the one that places the fault and the closing one that says the
// table was refused. The look-ups then prove that nothing was kept: several cases hold a good PLAY
// row, yet PLAY must show as its code and Find must return null.
TEST_P(TextsContentErrors, AreLoggedWithFileLineAndColumnAndLeaveTheCodes) {
    const BrokenTable& c = GetParam();
    LogCapture log;
    Texts texts(c.text, "Texts.csv");
    EXPECT_FALSE(texts.IsBuilt());
    // The message after << is evaluated only when the expectation fails, so the lambda costs
    // nothing on a pass; on a failure it prints the whole captured log, which shows what was
    // reported instead.
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << [&] {
        std::string all;
        for (const auto& line : log.Lines()) all += line.text + "\n";
        return all;
    }();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the table of Texts.csv was not built"));
    // Labels show their codes; nothing is half-built.
    EXPECT_EQ(texts.GetText(LanguageCode::EN, "PLAY"), "PLAY");
    // Echoing an empty code would show nothing, so it falls back to NoTextFound. In a built table
    // the same look-up counts as a miss and gives " Key Not Found".
    EXPECT_EQ(texts.GetText(LanguageCode::EN, ""), "NoTextFound");
    EXPECT_EQ(texts.Find(LanguageCode::EN, "PLAY"), nullptr);
}

const std::string kShortRow = WithHeader("PLAY,Play,Jugar,Jouer,Jogar,Gioca,Spielen,Играть\nSTOP,Stop,Parar\n");
// The reader types 2025 as an integer, and a cell typed as a number is refused as a text even
// though the rest of the row is sound.
const std::string kNumericText = WithHeader("PLAY,Play,Jugar,Jouer,Jogar,Gioca,Spielen,Играть\nYEAR,2025,x,x,x,x,x,x\n");
const std::string kNumericCode = WithHeader("12,a,b,c,d,e,f,g\n");
const std::string kFloatText = WithHeader("PI,x,3.14,x,x,x,x,x\n");
const std::string kDuplicate = WithHeader("PLAY,a,b,c,d,e,f,g\nSTOP,a,b,c,d,e,f,g\nPLAY,a,b,c,d,e,f,g\n");
const std::string kMendableBesideRefused = WithHeader("HI,a,b,c,\xC3(,e,f,g,extra\nSEVEN,7,x,x,x,x,x,x\n");
const std::string kNoRow = WithHeader("\n,\n\n");

// The expected errors are matched as parts of a line, so several stop before the message ends.
// Empty text still counts as one empty line, which is why its error names column 1 with an empty
// name. LanguageTwice places the fault at the second ES, column 9, and names the first as column
// 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextsContentErrors,
    testing::Values(
        BrokenTable{"Empty", "", "Texts.csv:1:1 (): the header must start with the column \"Code\", not \"\""},
        BrokenTable{"HeaderWithoutCode", "Key,EN,ES,FR,PT,IT,DE,RU\nPLAY,a,b,c,d,e,f,g\n",
                    "Texts.csv:1:1 (Key): the header must start with the column \"Code\""},
        BrokenTable{"QuotedCodeHeader", "\"Code\",EN,ES,FR,PT,IT,DE,RU\nPLAY,a,b,c,d,e,f,g\n",
                    "Texts.csv:1:1 (\"Code\"): the header must start"},
        BrokenTable{"UnknownLanguage", "Code,EN,ES,FR,PT,IT,DE,RU,JA\nPLAY,a,b,c,d,e,f,g,h\n",
                    "Texts.csv:1:9 (JA): unknown language column \"JA\""},
        BrokenTable{"LowerCaseLanguage", "Code,EN,es,FR,PT,IT,DE,RU\nPLAY,a,b,c,d,e,f,g\n",
                    "Texts.csv:1:3 (es): unknown language column"},
        BrokenTable{"BlankInLanguageName", "Code,EN ,ES,FR,PT,IT,DE,RU\nPLAY,a,b,c,d,e,f,g\n",
                    "Texts.csv:1:2 (EN ): unknown language column"},
        BrokenTable{"LanguageTwice", "Code,EN,ES,FR,PT,IT,DE,RU,ES\nPLAY,a,b,c,d,e,f,g,h\n",
                    "Texts.csv:1:9 (ES): the language column ES appears twice (first as column 3)"},
        BrokenTable{"LanguageMissing", "Code,EN,ES,FR,PT,IT\nPLAY,a,b,c,d,e\n",
                    "Texts.csv:1: the header has no column for DE RU"},
        BrokenTable{"NoDataRow", kNoRow.c_str(), "Texts.csv:1: no data row after the header (lines 2 to 5 are blank"},
        BrokenTable{"OnlyTheHeader", "Code,EN,ES,FR,PT,IT,DE,RU", "Texts.csv:1: no data row after the header (the file has one line)"},
        BrokenTable{"ShortRow", kShortRow.c_str(),
                    "Texts.csv:3:4 (FR): the row has 3 fields and the header 8"},
        BrokenTable{"NumericText", kNumericText.c_str(), "Texts.csv:3:2 (EN): the text \"2025\" reads as a number"},
        BrokenTable{"NumericCode", kNumericCode.c_str(), "Texts.csv:2:1 (Code): the code \"12\" reads as a number"},
        BrokenTable{"FloatText", kFloatText.c_str(), "Texts.csv:2:3 (ES): the text \"3.14\" reads as a number"},
        BrokenTable{"DuplicateCode", kDuplicate.c_str(), "Texts.csv:4:1 (Code): duplicate code \"PLAY\" (first on line 2)"},
        // A slip the build mends does not hide one that refuses the table.
        BrokenTable{"MendableBesideRefused", kMendableBesideRefused.c_str(),
                    "Texts.csv:3:2 (EN): the text \"7\" reads as a number"}),
    [](const auto& info) { return std::string(info.param.name); });

// One slip in one cell must not cost every label of every language: the
// table is built, the slip is logged where it is, and only that cell (or the
// fields past the header) is touched.
TEST(Texts, ACommaTooManyLeavesOutOnlyTheFieldsPastTheHeader) {
    LogCapture log;
    // The unquoted comma cuts the HI row into nine fields, so each text after Hello moves one
    // column to the right and the last one falls past the header. The BYE row has ten fields, but
    // the two extra ones are empty.
    Texts texts(WithHeader("PLAY,Play,Jugar,Jouer,Jogar,Gioca,Spielen,Играть\n"
                           "HI,Hello, friend,Hola,Salut,Olá,Ciao,Hallo,Привет\n"
                           "BYE,Bye,Adiós,Salut,Tchau,Ciao,Tschüss,Пока,,\n"));
    ASSERT_TRUE(texts.IsBuilt());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Texts.csv:3:9 (past the header): the row has 9 fields and the header 8; a text with a comma "
                             "must be in double quotes (the fields past the header are left out)"));
    // The message holds these words twice, so a count of one is a count of log lines, not of
    // occurrences.
    EXPECT_EQ(log.Count("past the header"), 1) << "empty fields past the header are no slip";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the table of Texts.csv was built with 1 problem mended"));
    // The row keeps its first eight fields, shifted as the file has them.
    EXPECT_EQ(texts.GetText(LanguageCode::EN, "HI"), "Hello");
    EXPECT_EQ(texts.GetText(LanguageCode::ES, "HI"), " friend");
    EXPECT_EQ(texts.GetText(LanguageCode::RU, "HI"), "Hallo");
    // Every other row reads as written.
    EXPECT_EQ(texts.GetText(LanguageCode::RU, "PLAY"), "Играть");
    EXPECT_EQ(texts.GetText(LanguageCode::RU, "BYE"), "Пока");
}

TEST(Texts, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
    struct Case {
        const char* bytes;
        const char* shown;  // null: valid, shown as written
    };
    // A stretch that begins a valid character and breaks off gives one U+FFFD; a byte that can
    // neither begin nor continue one gives its own. E2 82 is a sound start, so it gives one. After
    // ED the next byte must lie in 80 to 9F, so A0 breaks the form at once and ED A0 80 gives
    // three. After F4 the limit is 8F, so F4 90 80 80 gives four.
    const Case cases[] = {
        {"Привет 😀 ¿qué?", nullptr},
        {"\xC3(", "\uFFFD("},                              // a lead byte without its continuation
        {"ab\xE2\x82", "ab\uFFFD"},                         // cut short at the end of the cell: one
        {"\xC0\xAF", "\uFFFD\uFFFD"},                       // overlong '/': no byte of it could begin a character
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},             // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},   // past U+10FFFF
        {"\xF0\x9F\x98x", "\uFFFDx"},                       // a four-byte form broken after three
        {"\x80", "\uFFFD"},                                 // a continuation byte alone
        {"Ol\xE1!", "Ol\uFFFD!"},                            // Latin-1 where UTF-8 was meant
        {"\xFF\xFE", "\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        // A new capture for each case, since the cases share one error text and an earlier message
        // must not answer for a later case.
        LogCapture log;
        Texts texts(WithHeader("PLAY,Play,Jugar,Jouer,Jogar,Gioca,Spielen,Играть\nHI,a,b,c,d,e,f,") + c.bytes + "\n");
        ASSERT_TRUE(texts.IsBuilt());
        EXPECT_EQ(texts.GetText(LanguageCode::RU, "HI"), c.shown ? c.shown : c.bytes);
        // The neighbouring cell and the other row must come through unchanged, so mending stays
        // within the bad cell.
        EXPECT_EQ(texts.GetText(LanguageCode::DE, "HI"), "f");
        EXPECT_EQ(texts.GetText(LanguageCode::RU, "PLAY"), "Играть");
        // Comparing two booleans checks both directions: a bad cell must be reported, and a valid
        // one must not be.
        EXPECT_EQ(log.Contains(LogLevel::Error, "Texts.csv:3:8 (RU): the text is not valid UTF-8; its bad bytes show as U+FFFD"),
                  c.shown != nullptr);
    }
}

TEST(Texts, ACodeThatIsNotUtf8IsMendedLikeAText) {
    LogCapture log;
    Texts texts(WithHeader("H\xFFI,a,b,c,d,e,f,g\n"));
    ASSERT_TRUE(texts.IsBuilt());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Texts.csv:2:1 (Code): the code is not valid UTF-8"));
    // The code is stored in its mended form, so only a look-up with U+FFFD in place of the bad
    // byte finds the row.
    EXPECT_EQ(texts.GetText(LanguageCode::EN, "H\uFFFDI"), "a");
}

// The first row is what shows how the reader cut a file, so it comes before
// the problems, and a refused table has it too.
TEST(Texts, TheFirstRowIsLoggedBeforeTheChecks) {
    LogCapture log;
    // The repeated PLAY refuses the table, yet the first captured line must still be the Info line
    // with the row's cells, named and ordered as in the header.
    Texts texts(WithHeader("PLAY,Play,Jugar,Jouer,Jogar,Gioca,Spielen,Играть\nPLAY,a,b,c,d,e,f,g\n"));
    ASSERT_FALSE(texts.IsBuilt());
    const auto& lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().level, LogLevel::Info);
    EXPECT_EQ(lines.front().text, "Texts: first row: Code=PLAY EN=Play ES=Jugar FR=Jouer PT=Jogar IT=Gioca DE=Spielen RU=Играть");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "duplicate code"));

    LogCapture bad;
    Texts broken(WithHeader("H\xFFI,a,b,c,d,e,f,g\n"));
    // The byte appears as the four characters \xff and not as U+FFFD, so the log shows what the
    // file really held, before any mending.
    EXPECT_TRUE(bad.Contains(LogLevel::Info, "Texts: first row: Code=H\\xffI EN=a")) << "shown, not written raw";
}

// A found text shares its characters with the stored string, as the equal data pointers show, so
// the result must not outlive that string. An answer put together for a miss has no stored string
// to point to and owns its text.
TEST(Texts, FoundTextsAreViewsOfTheTable) {
    Texts texts(kTable);
    const std::string* stored = texts.Find(LanguageCode::RU, "GREETING");
    ASSERT_NE(stored, nullptr);
    TextLookup found = texts.GetText(LanguageCode::RU, "GREETING");
    EXPECT_FALSE(found.owning());
    EXPECT_EQ(found.view().data(), stored->data());
    // NoTextFound is shown here without being the cell's own text, but it is the same for every
    // code, so no owned copy is needed.
    EXPECT_FALSE(texts.GetText(LanguageCode::EN, "EMPTY").owning());
    TextLookup missing = texts.GetText(LanguageCode::EN, "NOPE");
    EXPECT_TRUE(missing.owning());
    // A made answer keeps its text when moved (its own buffer goes with it).
    TextLookup moved = std::move(missing);
    EXPECT_EQ(moved, "NOPE Key Not Found");
    // An unbuilt table answers with a copy of the code, never a view of the
    // caller's string.
    Texts none;
    // The argument is destroyed at the end of this statement. Its 35 characters exceed the usual
    // inline buffer of a string and sit on the heap, so a view of it would point to freed memory
    // by the comparison below.
    TextLookup code = none.GetText(LanguageCode::EN, std::string("A_CODE_LONGER_THAN_ANY_SMALL_BUFFER"));
    EXPECT_EQ(code, "A_CODE_LONGER_THAN_ANY_SMALL_BUFFER");
}

TEST(Texts, EmptyFieldsPastTheHeaderAreHarmless) {
    LogCapture log;
    // Three commas after the eighth field give three more fields, all empty. Nothing is lost by
    // leaving them out, so neither an error nor a warning may appear.
    Texts texts(WithHeader("PLAY,a,b,c,d,e,f,g,,,\n"));
    EXPECT_TRUE(texts.IsBuilt());
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, ""));
}

TEST(Texts, EveryProblemIsListedUpToALimit) {
    std::string text = kHeader;
    // Each row has two of the eight fields and a code of its own, so it adds exactly one problem,
    // the short row, and no duplicate code.
    for (int i = 0; i < 100; ++i) text.append("R").append(std::to_string(i)).append(",only\n");
    LogCapture log;
    Texts texts(text, "Texts.csv");
    // Forty problems are written out, the other 60 are summed up in one line, and the closing line
    // still gives the full total of 100.
    EXPECT_EQ(log.Count("fields and the header 8"), 40);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Texts.csv: 60 more problems not listed"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(100 problems)"));
}

// A table that cannot be loaded behaves like a refused one: the caller still gets a usable object,
// and its look-ups return the code. The expected message stops at "under" because the folder after
// it depends on where the test runs.
TEST(Texts, AMissingResourceIsAnError) {
    LogCapture log;
    Texts texts = Texts::Load("NoSuchTable");
    EXPECT_FALSE(texts.IsBuilt());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the text resource \"NoSuchTable\" is missing (no NoSuchTable.csv under"));
    EXPECT_EQ(texts.GetText(LanguageCode::ES, "PLAY"), "PLAY");
}

TEST(Texts, FormatTextTurnsBreakTagsIntoLineBreaks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // In "<br<br>>" the first three characters look like a tag until the second "<" arrives. The
    // match must start again there, which leaves "<br" and ">" around the line break.
    const Case cases[] = {
        {"", ""},
        {"no tags", "no tags"},
        {"<br>", "\r\n"},
        {"one<br>two<br><br>three", "one\r\ntwo\r\n\r\nthree"},
        {"<br<br>>", "<br\r\n>"},
        {"<BR> <br/>", "<BR> <br/>"},  // only the exact tag
    };
    for (const Case& c : cases) EXPECT_EQ(Texts::FormatText(c.in), c.out) << c.in;
}

// The device name is searched for each language name in a fixed order, so extra words around a
// name do no harm. The last two cases pin parts of that order: Spanish comes before French and
// Russian, and Portuguese before Italian. Without a match the answer is EN.
TEST(Texts, TheDeviceLanguageNameChoosesTheStartLanguage) {
    struct Case {
        const char* device;
        LanguageCode language;
    };
    const Case cases[] = {
        {"Spanish", LanguageCode::ES},
        {"French", LanguageCode::FR},
        {"Portuguese", LanguageCode::PT},
        {"Italian", LanguageCode::IT},
        {"Russian", LanguageCode::RU},
        {"English", LanguageCode::EN},
        {"German", LanguageCode::EN},  // the game has German texts but never starts in them
        {"Japanese", LanguageCode::EN},
        {"Unknown", LanguageCode::EN},
        {"", LanguageCode::EN},
        {"spanish", LanguageCode::EN},  // the platform's names are capitalised; the test is exact
        {"Spanish (Mexico)", LanguageCode::ES},
        {"Brazilian Portuguese", LanguageCode::PT},
        {"Russian Spanish French", LanguageCode::ES},  // the first in the order wins, not the first in the name
        {"ItalianPortuguese", LanguageCode::PT},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts::LanguageFromDeviceName(c.device), c.language) << c.device;
}

TEST(Texts, TheSystemLanguageFollowsTheDevice) {
    Engine engine;
    // "pt" contains none of the capitalised names that the name test looks for, so the short form
    // has to be resolved to Portuguese somewhere between Configure and GetSystemLanguage.
    const std::pair<const char*, LanguageCode> cases[] = {
        {"Spanish", LanguageCode::ES}, {"pt", LanguageCode::PT}, {"German", LanguageCode::EN}, {"Russian", LanguageCode::RU}};
    for (auto [language, expected] : cases) {
        DeviceConfig config;
        config.language = language;
        std::string error;
        ASSERT_TRUE(Device::Configure(config, error)) << error;
        // GetSystemLanguage takes no argument; the language reaches it only through what Configure
        // has just set.
        EXPECT_EQ(Texts::GetSystemLanguage(), expected) << language;
    }
}

TEST(LanguageCodes, NamesAndStoredValues) {
    // Going from value to name and back must return the same language for each value, which fails
    // if two languages share a name or one has none.
    for (int v = 0; v < kLanguageCount; ++v) {
        auto l = LanguageCode(v);
        EXPECT_EQ(ParseLanguageCode(ToString(l)), l);
        EXPECT_EQ(LanguageCodeFromValue(v), l);
    }
    // Pinned as a number because the loop above would still pass if the enumerators were
    // reordered, while a value stored earlier would then mean another language.
    EXPECT_EQ(static_cast<int>(LanguageCode::DE), 5);
    EXPECT_EQ(ToString(LanguageCode::RU), "RU");
    EXPECT_EQ(ToString(LanguageCode(7)), "?");
    // The values just outside 0 to 6 give an empty result instead of a nearby language, so the
    // caller must check before using it.
    EXPECT_FALSE(LanguageCodeFromValue(-1));
    EXPECT_FALSE(LanguageCodeFromValue(7));
    EXPECT_FALSE(ParseLanguageCode("en"));
    EXPECT_FALSE(ParseLanguageCode(""));
}

}  // namespace
}  // namespace rl

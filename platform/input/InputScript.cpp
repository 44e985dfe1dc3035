/*
 * Turns the text of an input script into commands ordered by time, or into one message naming the
 * file, the line and the problem. ParseText cuts the text into lines, drops comments and outer
 * blanks and hands what is left to ParseLine, which splits it into tokens, finds the verb in
 * kVerbs and checks the arguments by that verb's rule. Seconds, ParseLine and its local checks
 * return a message on failure and nullopt on success, while in ParseFiniteNumber nullopt is the
 * failure. The first bad line ends the parse, so no partial script comes back.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Files.h"

namespace rl {
namespace {

using Verb = ScriptCommand::Verb;

// Image pixels beyond this are a typo, not a place on a screen (and would
// not fit the float a position is kept in).
constexpr double kMaxCoordinate = 100000;
// No wheel turns further in one go.
constexpr double kMaxWheelSteps = 1000;

// Pairs the word written in a script with the verb it selects. "focus" selects FocusLost at first,
// and ParseLine changes that to FocusGained once it has read the argument, so FocusGained has no
// row of its own.
struct VerbInfo {
    const char* name;
    Verb verb;
};
// Verbs taking words (key, focus) are checked by their own rule below.
constexpr VerbInfo kVerbs[] = {
    {"tap", Verb::Tap},           {"down", Verb::Down},         {"move", Verb::Move},
    {"up", Verb::Up},             {"drag", Verb::Drag},         {"tap-object", Verb::TapObject},
    {"scroll", Verb::Scroll},
    {"key", Verb::KeyBack},       {"focus", Verb::FocusLost},   {"pause", Verb::Pause},
    {"resume", Verb::Resume},     {"low-memory", Verb::LowMemory}, {"screenshot", Verb::Screenshot},
    {"dump", Verb::Dump},         {"quit", Verb::Quit},
};

// Joins the names in table order for the error messages, so a row added to kVerbs shows up in them
// by itself.
std::string VerbList() {
    std::string out;
    for (auto& v : kVerbs) {
        if (!out.empty()) out += ", ";
        out += v.name;
    }
    return out;
}

// A word of the line and where it starts. The text is a view into the line, so a token must not
// outlive it. The offset lets ParseLine take the untouched rest of the line after the verb.
struct Token {
    std::string_view text;
    size_t offset;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Splits at runs of blanks: "at 1  tap" gives "at" at offset 0, "1" at 3 and "tap" at 6.
std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        // Trailing blanks leave start at the end of the line with nothing after it; the test keeps
        // that from becoming an empty token.
        if (i > start) out.push_back({line.substr(start, i - start), start});
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A '#' at the start or after a blank begins a comment.
std::string_view StripComment(std::string_view line) {
    // The blank before '#' matters for names: "dump a#1.json" keeps its whole name, while "dump
    // a.json #1" is cut after the blank that follows "a.json".
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
    return line;
}

// A time or a duration: a finite number of seconds within a day.
std::optional<std::string> Seconds(std::string_view s, const char* what, double& out) {
    // `what` names the value in the messages ("time" or "duration"). `out` is written only after
    // all three checks have passed.
    auto v = ParseFiniteNumber(s);
    if (!v) return fmt::format("'{}' is not a {} in seconds", s, what);
    if (*v < 0) return fmt::format("{} {} is negative", what, s);
    if (*v > kMaxScriptSeconds)
        return fmt::format("{} {} is longer than a day ({} seconds at most)", what, s, kMaxScriptSeconds);
    out = *v;
    return std::nullopt;
}

// Ignores case in `s` alone, so the suffix must be given in lower case: "SHOT.PNG" ends with
// ".png".
bool EndsWith(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        // std::tolower is undefined for negative values other than EOF, which a plain char of a
        // non-ASCII name can be; hence the cast.
        if (std::tolower(static_cast<unsigned char>(a)) != suffix[i]) return false;
    }
    return true;
}

// Parses one non-empty line; on failure returns what is wrong.
std::optional<std::string> ParseLine(std::string_view line, ScriptCommand& c) {
    std::vector<Token> t = Tokenize(line);
    // t[0] exists because ParseText passes on only trimmed lines that are not empty.
    if (t[0].text != "at") return fmt::format("expected 'at SECONDS VERB ...', found '{}'", t[0].text);
    if (t.size() < 2) return std::string("'at' needs a time in seconds and a verb");
    if (auto e = Seconds(t[1].text, "time", c.at)) return e;
    if (t.size() < 3) return std::string("missing verb after the time; verbs: ") + VerbList();
    std::string_view verb = t[2].text;
    const VerbInfo* info = nullptr;
    for (auto& v : kVerbs)
        if (verb == v.name) info = &v;
    if (!info) return fmt::format("unknown verb '{}'; verbs: {}", verb, VerbList());
    c.verb = info->verb;
    // The first three tokens are "at", the time and the verb. Their presence was checked above, so
    // the subtraction cannot wrap below zero.
    const size_t args = t.size() - 3;
    // Cuts from the line itself instead of joining tokens, so that runs of spaces inside a path or
    // file name survive as written.
    auto rest = [&] { return Trim(line.substr(t[2].offset + t[2].text.size())); };
    // Has to come before any indexing of t past the verb: it is what guarantees that t[3] and the
    // following tokens exist.
    auto exactly = [&](size_t n, const char* what) -> std::optional<std::string> {
        if (args == n) return std::nullopt;
        return fmt::format("'{}' takes {}, got {} argument{}", verb, what, args, args == 1 ? "" : "s");
    };
    // Reads `count` numbers starting at argument `first`, counted from 0 after the verb. The
    // caller has checked the number of arguments and provides room for `count` values in `out`.
    auto coordinates = [&](size_t first, size_t count, double* out) -> std::optional<std::string> {
        for (size_t i = 0; i < count; ++i) {
            std::string_view s = t[3 + first + i].text;
            auto v = ParseFiniteNumber(s);
            if (!v) return fmt::format("'{}': '{}' is not a number", verb, s);
            if (*v < 0) return fmt::format("'{}': coordinate {} is negative (image pixels start at 0)", verb, s);
            if (*v > kMaxCoordinate)
                return fmt::format("'{}': coordinate {} is larger than any picture ({} at most)", verb, s, kMaxCoordinate);
            out[i] = *v;
        }
        return std::nullopt;
    };

    switch (c.verb) {
        case Verb::Tap:
        case Verb::Down:
        case Verb::Move:
        case Verb::Up: {
            if (auto e = exactly(2, "X Y")) return e;
            double xy[2];
            if (auto e = coordinates(0, 2, xy)) return e;
            c.from = c.to = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
            return std::nullopt;
        }
        case Verb::Drag: {
            if (auto e = exactly(5, "X1 Y1 X2 Y2 SECONDS")) return e;
            double xy[4];
            if (auto e = coordinates(0, 4, xy)) return e;
            // The four coordinates are t[3] to t[6], so the duration is t[7]. A duration of 0 is
            // accepted.
            if (auto e = Seconds(t[7].text, "duration", c.seconds)) return "'drag': " + *e;
            c.from = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
            c.to = {static_cast<float>(xy[2]), static_cast<float>(xy[3])};
            return std::nullopt;
        }
        case Verb::Scroll: {
            if (auto e = exactly(3, "X Y STEPS")) return e;
            double xy[2];
            if (auto e = coordinates(0, 2, xy)) return e;
            auto steps = ParseFiniteNumber(t[5].text);
            if (!steps) return fmt::format("'scroll': '{}' is not a number of wheel steps", t[5].text);
            // Steps may be negative, unlike coordinates, so the limit is applied to the absolute
            // value.
            if (std::fabs(*steps) > kMaxWheelSteps)
                return fmt::format("'scroll': {} wheel steps is more than a wheel turns ({} at most either way)",
                                   t[5].text, kMaxWheelSteps);
            c.from = c.to = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
            c.wheelSteps = static_cast<float>(*steps);
            return std::nullopt;
        }
        case Verb::TapObject:
            c.argument = std::string(rest());
            if (c.argument.empty()) return std::string("'tap-object' needs the PATH of an object");
            return std::nullopt;
        case Verb::KeyBack:
            if (auto e = exactly(1, "a key name (back)")) return e;
            if (t[3].text != "back") return fmt::format("unknown key '{}'; the only key is 'back'", t[3].text);
            return std::nullopt;
        case Verb::FocusLost:
            if (auto e = exactly(1, "'lost' or 'gained'")) return e;
            // The table gave FocusLost for either word; the argument decides which verb the
            // command keeps.
            if (t[3].text == "lost") c.verb = Verb::FocusLost;
            else if (t[3].text == "gained") c.verb = Verb::FocusGained;
            else return fmt::format("'focus' takes 'lost' or 'gained', not '{}'", t[3].text);
            return std::nullopt;
        case Verb::Screenshot:
        case Verb::Dump: {
            // The two verbs differ only in the ending they demand. The name is the whole rest of
            // the line, so it may contain spaces.
            const char* ext = c.verb == Verb::Screenshot ? ".png" : ".json";
            c.argument = std::string(rest());
            if (c.argument.empty()) return fmt::format("'{}' needs a file name ending in {}", verb, ext);
            if (!EndsWith(c.argument, ext))
                return fmt::format("'{}': file '{}' does not end in {}", verb, c.argument, ext);
            return std::nullopt;
        }
        case Verb::Pause:
        case Verb::Resume:
        case Verb::LowMemory:
        case Verb::Quit:
            return exactly(0, "no arguments");
        // No row of kVerbs yields this verb, so the switch is not entered with it; "focus gained"
        // is settled in the FocusLost case.
        case Verb::FocusGained:
            break;
    }
    return std::string("internal: unhandled verb");
}

}  // namespace

// std::from_chars ignores the locale and skips neither a leading blank nor a plus sign, so " 1"
// and "+1" are refused. The end test refuses leftovers such as "1.5s", the error code catches an
// empty text and "1e999", and isfinite catches the "inf" and "nan" that from_chars itself accepts.
std::optional<double> ParseFiniteNumber(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The focus and key verbs are spelled out first because their table names hold just the first word
// of the command. The others use the table, and a value found in neither gives "?".
const char* ToString(ScriptCommand::Verb verb) {
    switch (verb) {
        case Verb::FocusLost: return "focus lost";
        case Verb::FocusGained: return "focus gained";
        case Verb::KeyBack: return "key back";
        default: break;
    }
    for (auto& v : kVerbs)
        if (v.verb == verb) return v.name;
    return "?";
}

// An empty text, or one with nothing but comments, is a valid script without commands. On failure
// `error` is set and the commands read so far are dropped.
std::optional<InputScript> InputScript::ParseText(const std::string& file, std::string_view text, std::string& error) {
    InputScript script;
    script.file = file;
    int lineNo = 0;
    size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte order mark
    // pos may equal the size: after a final newline one more, empty line is read there, and the
    // test of `end` below leaves the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Drops the carriage return of a CRLF line ending, which IsSpace does not count as a blank
        // and which would otherwise stick to the last argument.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Tested before the comment is stripped, so a NUL inside a comment is refused too.
        if (line.find('\0') != std::string_view::npos) {
            error = fmt::format("{}:{}: the line holds a NUL byte (is this a text file?)", file, lineNo);
            return std::nullopt;
        }
        line = Trim(StripComment(line));
        if (line.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand c;
        c.line = lineNo;
        if (auto problem = ParseLine(line, c)) {
            error = fmt::format("{}:{}: {}", file, lineNo, *problem);
            return std::nullopt;
        }
        script.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
    return script;
}

// Reading problems, with the size limit passed along to the reader, are reported without a line
// number; everything after that is ParseText's.
std::optional<InputScript> InputScript::Parse(const std::string& file, std::string& error) {
    FileRead read = ReadRegularFile(file, kMaxScriptBytes);
    if (read.status != FileRead::Status::Read) {
        error = fmt::format("{}: cannot read the input script: {}", file, read.problem);
        return std::nullopt;
    }
    return ParseText(file, read.bytes, error);
}

// Takes the maximum over all commands because a drag can outlast later ones: a drag at 3 lasting 2
// seconds ends at 5, after a tap at 4. Without commands it is 0.
double InputScript::EndTime() const {
    double end = 0;
    for (auto& c : commands) end = std::max(end, c.at + (c.verb == Verb::Drag ? c.seconds : 0));
    return end;
}

}  // namespace rl

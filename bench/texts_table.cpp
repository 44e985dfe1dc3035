// Reading a 10,000-row, seven-language text table: the game's linear reader
// against a reader that runs the literal LINE_SPLIT_RE and SPLIT_RE through
// PCRE2 (compiled to machine code, and interpreted), beside a bare memchr pass
// that finds every line break of the same bytes. All three report MB/s; the
// figures that matter are the ratios printed at the end, measured in the same
// run: linear / PCRE2 (goal >= 10) and memchr / linear (goal <= 5).
//
// A reader takes the text it reads (the game moves the loaded resource into
// it), so each iteration hands it a fresh copy; making the copy is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "localization/CSVReader.h"
#include "localization/CSVRegexReader.h"

namespace {

constexpr int kRows = 10000;

// Words per column, in the order of the header below.
const std::vector<std::vector<const char*>> kWords = {
    {"princess", "dress", "crown", "shoes", "sparkle", "garden", "castle", "lovely", "pink", "magic", "photo", "nails"},
    {"princesa", "vestido", "corona", "zapatos", "brillo", "jardín", "castillo", "preciosa", "rosa", "magia", "foto", "uñas"},
    {"princesse", "robe", "couronne", "chaussures", "paillettes", "jardin", "château", "jolie", "rose", "magie", "photo", "ongles"},
    {"princesa", "vestido", "coroa", "sapatos", "brilho", "jardim", "castelo", "linda", "rosa", "magia", "foto", "unhas"},
    {"principessa", "vestito", "corona", "scarpe", "brillantini", "giardino", "castello", "bella", "rosa", "magia", "foto", "unghie"},
    {"Prinzessin", "Kleid", "Krone", "Schuhe", "Glitzer", "Garten", "Schloss", "hübsch", "rosa", "Zauber", "Foto", "Nägel"},
    {"принцесса", "платье", "корона", "туфли", "блёстки", "сад", "замок", "милая", "розовый", "волшебство", "фото", "ногти"},
};

// A text as a table author writes one: plain words mostly; some with a comma
// (so quoted), a few with doubled quotes or a backslash.
std::string Field(std::mt19937& rng, const std::vector<const char*>& words) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::string text;
    int count = 3 + pick(6);
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
    }
    std::size_t firstSpace = text.find(' ');  // there are at least three words
    int kind = pick(100);
    if (kind < 20) {
        text.insert(firstSpace, 1, ',');
        text.insert(0, 1, '"');
        text.push_back('"');
        return text;
    }
    if (kind < 23) return text.insert(0, 1, '"').append(" \"\"").append(words[0]).append("\"\"\"");
    if (kind < 25) text.insert(firstSpace, 1, '\\');
    return text;
}

const std::string& Table() {
    static const std::string table = [] {
        std::mt19937 rng(42);
        std::string t = "Code,EN,ES,FR,PT,IT,DE,RU\n";
        for (int r = 0; r < kRows; ++r) {
            char code[32];
            std::snprintf(code, sizeof code, "TEXT_%05d", r);
            t += code;
            for (const auto& words : kWords) t.append(",").append(Field(rng, words));
            t += '\n';
        }
        return t;
    }();
    return table;
}

// The readers must agree on every cell, or the figures mean nothing.
void CheckSameRows() {
    rl::CSVTable a = rl::CSVReader::Read(Table());
    rl::CSVTable b = rl::CSVRegexReader::Read(Table(), rl::CSVRegexReader::Mode::Interpreted);
    bool same = a.size() == kRows && a.size() == b.size() && a.Header() == b.Header() && a.LineCount() == b.LineCount();
    for (std::size_t i = 0; same && i < a.size(); ++i) {
        same = a[i].FieldCount() == 8 && a[i].FieldCount() == b[i].FieldCount() && a[i].Line() == b[i].Line() &&
               a[i].LineFieldCount() == b[i].LineFieldCount() && a[i].Dropped() == b[i].Dropped();
        for (std::size_t j = 0; same && j < a[i].FieldCount(); ++j)
            same = a[i].Text(j) == b[i].Text(j) && a[i].Value(j).index() == b[i].Value(j).index() && a[i].Value(j) == b[i].Value(j);
    }
    if (!same) {
        std::fprintf(stderr, "texts_table: the two readers disagree on the benchmark table\n");
        std::exit(1);
    }
}

void BM_LinearReader(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = Table();
        state.ResumeTiming();
        rl::CSVTable t = rl::CSVReader::Read(std::move(text));
        benchmark::DoNotOptimize(t.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Table().size()));
}
BENCHMARK(BM_LinearReader)->Unit(benchmark::kMillisecond);

void BM_Pcre2JitReader(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = Table();
        state.ResumeTiming();
        rl::CSVTable t = rl::CSVRegexReader::Read(std::move(text), rl::CSVRegexReader::Mode::Jit);
        benchmark::DoNotOptimize(t.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Table().size()));
}
BENCHMARK(BM_Pcre2JitReader)->Unit(benchmark::kMillisecond);

void BM_Pcre2InterpretedReader(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = Table();
        state.ResumeTiming();
        rl::CSVTable t = rl::CSVRegexReader::Read(std::move(text), rl::CSVRegexReader::Mode::Interpreted);
        benchmark::DoNotOptimize(t.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Table().size()));
}
BENCHMARK(BM_Pcre2InterpretedReader)->Unit(benchmark::kMillisecond);

// Baseline: every line break found with memchr, nothing else.
void BM_MemchrPass(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        std::size_t lines = 0;
        while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            p = static_cast<const char*>(hit) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and keeps each benchmark's bytes per second: the
// median when repetitions were asked for (--benchmark_repetitions=N), else
// the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> bytesPerSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            if (run.aggregate_name.empty() && !medians_.count(run.run_name.str()))
                bytesPerSecond[run.run_name.str()] = it->second;
            if (run.aggregate_name == "median") {
                medians_.insert(run.run_name.str());
                bytesPerSecond[run.run_name.str()] = it->second;
            }
        }
    }

private:
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CheckSameRows();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& r = reporter.bytesPerSecond;
    auto mb = [&](const char* name) { return r.count(name) ? r[name] / 1e6 : 0.0; };
    double linear = mb("BM_LinearReader"), jit = mb("BM_Pcre2JitReader"), interp = mb("BM_Pcre2InterpretedReader"),
           memchrPass = mb("BM_MemchrPass");
    std::printf("\ntable: %d rows, %.2f MB\n", kRows, Table().size() / 1e6);
    std::printf("MB/s: linear %.0f, PCRE2 jit %.0f, PCRE2 interpreted %.0f, memchr %.0f\n", linear, jit, interp, memchrPass);
    if (linear > 0 && jit > 0)
        std::printf("linear / PCRE2 jit         = %.1fx (goal >= 10)\n", linear / jit);
    if (linear > 0 && interp > 0)
        std::printf("linear / PCRE2 interpreted = %.1fx\n", linear / interp);
    if (linear > 0 && memchrPass > 0)
        std::printf("memchr / linear            = %.1fx (goal <= 5)\n", memchrPass / linear);
    return 0;
}

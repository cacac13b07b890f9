// pager_bench: the pager against less, side by side. Both run in the same 80x25
// pseudo-terminal set-up (TERM=xterm, LANG=C.UTF-8, the same files and working directory, LESS
// unset), one after the other, alternating, and every figure is the min, median and max of
// several runs; the ratio of the medians is what the goals judge, since a shared machine's
// noise moves both programs alike.
//
//     pager_bench [--runs N] [--smoke] [--only PART,...] [--portable BUILD_DIR]
//
// --smoke: a few trials on small files and a short idle wait, for CI: it only proves that every
// measurement can still be made (a failed one exits 1); no figure is judged.
// --only: some of the parts start-up, page, memory, idle, load.
// --portable: the portable build's pager (BUILD_DIR/bin/pager, static-pie) and its painter
// too, in the start-up and memory rows beside this build's.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/byte_floor.h"
#include "bench/pty_trial.h"
#include "bench/report_table.h"
#include "bench/statistics.h"
#include "tests/pty/keys.h"

#ifndef BENCH_SAMPLE_FILE
#error "BENCH_SAMPLE_FILE must name the bundled sample text"
#endif
#ifndef BENCH_PAINTER
#error "BENCH_PAINTER must name the screen painter program"
#endif
#ifndef BENCH_LINKED_PAINTER
#error "BENCH_LINKED_PAINTER must name the painter linked with the pager's libraries, or be empty"
#endif
#ifndef BENCH_BUILD_TYPE
#define BENCH_BUILD_TYPE "unknown"
#endif
#ifndef BENCH_LINKING
#define BENCH_LINKING "shared"
#endif

namespace bench {
namespace {

using std::chrono::milliseconds;

// No output for this long: what a program drew is all in.
constexpr milliseconds kQuiet{100};
// The same, while learning what a program's pages look like (no clock runs then).
constexpr milliseconds kLearningQuiet{400};

constexpr std::size_t kLargestLines = 900;  // about the most the pager's data area holds
constexpr std::size_t kLargestWidth = 60;
constexpr std::size_t kSmallLines = 30;
constexpr std::size_t kSmallWidth = 50;
constexpr std::size_t kLongLines = 21;  // a page of long lines, then short ones
constexpr std::size_t kLongWidth = 79;
constexpr std::size_t kShortLines = 63;
constexpr std::size_t kShortWidth = 5;
constexpr std::size_t kShorterWidth = 3;  // the same, lines of three: most of the page erased
constexpr std::size_t kBigBytes = 100'000'000;
constexpr std::size_t kSmokeBigBytes = 400'000;  // still more than 32767 lines: the same end
constexpr std::size_t kHugeBytes = 1'000'000'000;
constexpr std::size_t kNulBytes = std::size_t{1} << 30;  // a sparse file's hole
constexpr std::size_t kSmokeNulBytes = std::size_t{1} << 20;
constexpr const char* kNulRunLine = "The line after the NUL bytes";
constexpr int kPagerFirstRow = 4;  // the page window's top row
constexpr int kLessFirstRow = 1;
constexpr std::size_t kPagerPageLines = 21;
constexpr std::size_t kLessPageLines = 24;

// The goals, as ratios of medians.
// The build with shared libraries has a guard, not a goal: its floor is loading libstdc++
// (the linked painter's row shows it), which a Debian package links shared.
constexpr double kSharedStartUpGuard = 1.4;   // pager/less, the build with shared libraries
constexpr double kPortableStartUpGoal = 0.7;  // pager/less, the portable build
constexpr double kPageTimeGoal = 1.0;         // pager/less
constexpr double kPageBytesGoal = 1.0;        // pager/less
// From long lines to lines of three, where less rewrites only the rows' ends.
constexpr double kEraseBytesGoal = 1.1;    // pager/less
constexpr double kFloorGoal = 1.1;         // pager's bytes/floor
constexpr double kSharedMemoryGoal = 1.0;  // peak resident size, pager/less
constexpr double kPortableMemoryGoal = 0.7;
constexpr double kBigLoadGoal = 1.1;  // pager/wc -l, 100 MB and 1 GB of short lines
constexpr double kNulLoadGoal = 2.0;  // pager/wc -l, 1 GiB of NUL bytes

// The clocks: where each stops.
constexpr const char* kShownClock = "shown";
constexpr const char* kExitClock = "exit";

// What the figures are, printed under the table.
constexpr const char* kDefinitions =
    "Clocks: each starts just before the program is started (for a page change, just before\n"
    "PgDn is sent). \"shown\": it stops when the terminal emulator, fed everything the program\n"
    "wrote, shows what is waited for; \"exit\": when the process has ended (true(1) shows\n"
    "nothing). Start-up: until the whole first page is shown (less: 24 lines and its prompt, on\n"
    "its alternate screen). For comparison: a program linked the same way as that pager (with\n"
    "the shared libraries it uses, only the C library, or static-pie) that does nothing but\n"
    "write at once the bytes that pager wrote for its first page: what showing that screen\n"
    "costs in this set-up without any of the pager's work; the same program linked against the\n"
    "shared libraries that the pager links (libstdc++, libtermkey, libunibilium), which it does\n"
    "not use: what loading them adds. Page change: until the next\n"
    "page is complete; bytes: all that the program wrote for it. Floor: the fewest bytes that\n"
    "turn the one page into the next with the sequences the pager's renderer may use: glyphs,\n"
    "CUP or CR LF (which enter each row with a change), CUF, SGR with the parameters that\n"
    "differ, ECH and EL in the colours set (bench/byte_floor.h). CPU: user and system time of\n"
    "the process.\n"
    "Peak resident size: VmHWM at the end of the run (first page, PgDn, then the key that ends\n"
    "the program); private memory: what no other process shares (Private_Clean and\n"
    "Private_Dirty of smaps_rollup) at the same moment. Load: the pager until its first page or\n"
    "its Overflow report is shown, wc -l until its count is.\n";

enum Measure : unsigned { kStartUp = 1, kPageChange = 2, kMemory = 4, kIdle = 8, kLoad = 16 };

// The parts that --only names.
struct Part {
    const char* name;
    unsigned measures;
};
constexpr Part kParts[] = {
    // name       measures
    {"start-up", kStartUp}, {"page", kPageChange}, {"memory", kMemory},
    {"idle", kIdle},        {"load", kLoad},
};

struct Settings {
    unsigned parts = kStartUp | kPageChange | kMemory | kIdle | kLoad;
    bool smoke = false;
    int runs = 9;  // alternating runs of each program (more of the short trials, see phasesOf)
    milliseconds idle{3000};
    std::size_t bigBytes = kBigBytes;
    std::size_t hugeBytes = kHugeBytes;
    std::size_t nulBytes = kNulBytes;
    std::string portableDir;  // empty: no portable build's rows
};

struct Program {
    std::string label;
    std::string path;
    bool isPager = false;
    std::string painter;  // the painter linked as this pager is (pagers only)
    // The painter linked against this pager's shared libraries, unused (the shared build only).
    std::string linkedPainter;

    std::vector<std::string> argv(const BenchFile& file) const {
        // The pager skips the first four characters of its command tail.
        if (isPager) return {path, "/X:", file.name};
        return {path, file.name};
    }
    std::string_view quitKeys() const { return isPager ? ptytest::keys::kEscape : "q"; }
};

ptytest::Options optionsFor(std::vector<std::string> argv, const BenchFiles& files) {
    ptytest::Options o;
    o.argv = std::move(argv);
    o.cwd = files.directory().string();
    // less reads and writes its history file there, not in the user's home.
    o.setEnv("HOME", files.directory().string());
    for (const char* name : {"LESS", "LESSOPEN", "LESSCLOSE", "COLORTERM"})
        o.unsetEnv(name);
    return o;
}

// A line's leading printable ASCII (at most 40 bytes), to recognise it on a screen.
std::string printablePrefix(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c < 0x20 || c > 0x7E || out.size() == 40) break;
        out += c;
    }
    return out;
}

// What a program's screen shows at start and after one PgDn.
struct Screens {
    Snapshot firstPage;
    Snapshot nextPage;
    std::string firstPageBytes;  // all the program wrote until its first page was complete
};

void expectRow(const Snapshot& screen, int row, const std::string& line, const std::string& what) {
    if (!screen.row(row).starts_with(printablePrefix(line))) {
        throw TrialFailure(what + ": row " + std::to_string(row) + " does not show \"" + line +
                           "\"; the screen:\n" + screen.dump());
    }
}

// Learns the two screens from a run of the program (its output settled, no clock), and checks
// that they are the pages they should be.
Screens learnScreens(const Program& program, const BenchFile& file, const BenchFiles& files) {
    Trial trial(optionsFor(program.argv(file), files));
    const std::string what = program.label + " on " + file.name;
    const int firstRow = program.isPager ? kPagerFirstRow : kLessFirstRow;
    // A page is complete once its first line (and less's prompt in the bottom row) is there
    // and nothing more comes for a while, however slow a loaded machine makes the program.
    const std::string firstLine = printablePrefix(file.lines.at(0));
    const auto hasPrompt = [&](const ptytest::Screen& screen) {
        return program.isPager ||
               screen.row(screen.rows()).find_first_not_of(' ') != std::string::npos;
    };
    trial.waitUntil(
        [&](const ptytest::Screen& screen) {
            return screen.row(firstRow).starts_with(firstLine) && hasPrompt(screen);
        },
        what + ", first page");
    trial.settle(kLearningQuiet);
    Screens screens{trial.snapshot(), {}, trial.session().output()};
    expectRow(screens.firstPage, firstRow, file.lines.at(0), what + ", first page");
    if (program.isPager) expectRow(screens.firstPage, 1, " [PgUp]", what + ", key bar");

    trial.send(ptytest::keys::kPageDown);
    trial.waitUntil(
        [&](const ptytest::Screen& screen) {
            return !screenShows(screen, screens.firstPage) && hasPrompt(screen);
        },
        what + ", a change after PgDn");
    trial.settle(kLearningQuiet);
    screens.nextPage = trial.snapshot();
    // Where the second page is a whole one: the pager shows lines 22 on (the last line of the
    // page before scrolls out), less the 25th on.
    const std::size_t next = program.isPager ? kPagerPageLines : kLessPageLines;
    if (file.lineCount >= 2 * next + 2 && file.lines.size() > next) {
        expectRow(screens.nextPage, firstRow, file.lines[next], what + ", second page");
    }
    return screens;
}

struct Figures {
    std::vector<double> startUpMs, pageChangeMs, pageChangeBytes, peakKib, privateKib,
        idleCpuSeconds;
};

// One run: the first page; then, for the page change and the memory, a PgDn; for the idle
// figure, the wait for a key; for the memory, the end.
void timedRun(const Program& program, const BenchFile& file, const Screens& screens,
              const BenchFiles& files, unsigned measures, milliseconds idle, Figures& out) {
    const std::string what = program.label + " on " + file.name;
    Trial trial(optionsFor(program.argv(file), files));
    const double startUpMs = 1000 * trial.waitForScreen(screens.firstPage, what + ", first page");
    if (measures & kStartUp) out.startUpMs.push_back(startUpMs);
    if ((measures & (kPageChange | kMemory | kIdle)) == 0) return;
    trial.settle(kQuiet);
    if (measures & (kPageChange | kMemory)) {
        const std::size_t before = trial.outputBytes();
        const double pageChangeMs =
            1000 * trial.sendAndWait(ptytest::keys::kPageDown, screens.nextPage, what + ", PgDn");
        trial.settle(kQuiet);
        if (measures & kPageChange) {
            out.pageChangeMs.push_back(pageChangeMs);
            out.pageChangeBytes.push_back(static_cast<double>(trial.outputBytes() - before));
        }
    }
    if (measures & kIdle) {
        const double cpuBefore = trial.cpuSeconds();
        trial.pass(idle);
        out.idleCpuSeconds.push_back(trial.cpuSeconds() - cpuBefore);
    }
    if (measures & kMemory) {
        out.privateKib.push_back(static_cast<double>(trial.privateKib()));
        out.peakKib.push_back(
            static_cast<double>(trial.peakResidentKibAtTheEnd(program.quitKeys())));
    }
}

// The pager until its report of the Overflow after the first pass, or until its first page.
double pagerLoadMs(const Program& pager, const BenchFile& file, const BenchFiles& files,
                   const Screens* firstPage) {
    Trial trial(optionsFor(pager.argv(file), files));
    if (firstPage != nullptr) {
        return 1000 * trial.waitForScreen(firstPage->firstPage, "pager on " + file.name);
    }
    return 1000 *
           trial.waitForText("Overflow in line 0", "pager's Overflow report on " + file.name);
}

// The pager until the one line of a file of NUL bytes and that line is shown: the end of both
// passes.
double pagerNulRunMs(const Program& pager, const BenchFile& file, const BenchFiles& files) {
    Trial trial(optionsFor(pager.argv(file), files));
    return 1000 * trial.waitForText(file.lines.at(0), "pager's first page of " + file.name);
}

// The painter from its start until it shows the first page of `screens`, which it was given
// as the bytes the program wrote for it.
double painterMs(const std::string& painter, const std::string& screenFile, const Screens& screens,
                 const BenchFiles& files) {
    Trial trial(optionsFor({painter, screenFile}, files));
    return 1000 * trial.waitForScreen(screens.firstPage, "the painter of " + screenFile);
}

// true(1) from its start to its end: what starting any program in this set-up costs.
double trueMs(const BenchFiles& files) {
    Trial trial(optionsFor({"true"}, files));
    return 1000 * trial.waitForExit("true");
}

// wc -l until its count is shown (it ends right after, as the pager waits after its report).
double wcMs(const BenchFile& file, const BenchFiles& files) {
    Trial trial(optionsFor({"wc", "-l", file.name}, files));
    const std::string expected = std::to_string(file.lineCount) + " " + file.name;
    return 1000 * trial.waitForText(expected, "wc -l counting " + file.name);
}

TableRow compared(std::string figure, std::string unit, std::string clock, int decimals,
                  const std::vector<double>& pager, std::string otherName,
                  const std::vector<double>& other, std::optional<double> goalRatio) {
    TableRow row;
    row.figure = std::move(figure);
    row.unit = std::move(unit);
    row.clock = std::move(clock);
    row.decimals = decimals;
    row.pager = summarize(pager);
    row.other = summarize(other);
    row.ratio = ratio(row.pager.median, row.other->median);
    row.ratioOf = "pager/" + otherName;
    row.otherName = std::move(otherName);
    if (goalRatio) {
        char goal[16];
        std::snprintf(goal, sizeof goal, "<= %.2f", *goalRatio);
        row.goal = goal;
        if (row.ratio) row.met = *row.ratio <= *goalRatio;
    }
    return row;
}

std::string lessVersion() {
    std::string version = "less";
    if (FILE* p = ::popen("less --version 2>/dev/null", "r")) {
        std::array<char, 256> line{};
        if (std::fgets(line.data(), line.size(), p) != nullptr) {
            version = line.data();
            if (!version.empty() && version.back() == '\n') version.pop_back();
        }
        ::pclose(p);
    }
    return version;
}

struct Phase {
    const char* name;
    unsigned measures;
    int runs;
};

// Start-up and page-change trials take milliseconds: 3 and 2 times the runs; idle trials take
// seconds: the runs, but at most 5.
std::vector<Phase> phasesOf(const Settings& settings) {
    const int runs = settings.runs;
    return {{"start-up", kStartUp, 3 * runs},
            {"page", kPageChange | kMemory, 2 * runs},
            {"idle", kIdle, std::min(runs, 5)}};
}

std::string runCounts(const Settings& settings) {
    std::string text;
    for (const Phase& phase : phasesOf(settings)) {
        if (!text.empty()) text += ", ";
        text += std::to_string(phase.runs) + " " + phase.name;
    }
    return text;
}

int run(const Settings& settings) {
    const std::string linking = BENCH_LINKING;
    const Program pager{"pager", ptytest::programPath("pager"), true, BENCH_PAINTER,
                        BENCH_LINKED_PAINTER};
    const Program portable{"pager (portable)",
                           settings.portableDir + "/bin/pager",
                           true,
                           settings.portableDir + "/bin/screen_painter",
                           {}};
    const Program less{"less", "less", false, {}, {}};
    // The pagers measured: this build's, and the portable build's where it is given.
    std::vector<const Program*> pagers{&pager};
    if (!settings.portableDir.empty()) pagers.push_back(&portable);
    // Each run puts the programs in another order, so that none is always first.
    const auto inTurn = [&](int run, bool withPortable) {
        std::vector<const Program*> order{&pager, &less};
        if (withPortable && pagers.size() > 1) order.push_back(&portable);
        std::rotate(order.begin(), order.begin() + run % static_cast<int>(order.size()),
                    order.end());
        return order;
    };

    BenchFiles files;
    const BenchFile small = files.writeText("SMALL.TXT", kSmallLines, kSmallWidth,
                                            std::to_string(kSmallLines) + " lines");
    const BenchFile sample = files.copy(BENCH_SAMPLE_FILE, "GUIDE.TXT", "the sample");
    const BenchFile largest = files.writeText(
        "LARGEST.TXT", kLargestLines, kLargestWidth,
        std::to_string(kLargestLines) + " lines of " + std::to_string(kLargestWidth) + " bytes");
    const BenchFile longToShort =
        files.writeTwoWidths("LONGSHRT.TXT", kLongLines, kLongWidth, kShortLines, kShortWidth,
                             "a page of " + std::to_string(kLongWidth) + "-byte lines, then " +
                                 std::to_string(kShortWidth) + "-byte lines");
    const BenchFile longToShorter =
        files.writeTwoWidths("LONGSH3.TXT", kLongLines, kLongWidth, kShortLines, kShorterWidth,
                             "a page of " + std::to_string(kLongWidth) + "-byte lines, then " +
                                 std::to_string(kShorterWidth) + "-byte lines");

    struct FileCase {
        const BenchFile* file = nullptr;
        unsigned measures = 0;
        std::vector<Screens> screens;  // by program: pager, less, portable
        std::vector<Figures> figures;
        std::vector<std::string> screenFiles;  // each pager's first screen, for its painter
        std::vector<std::vector<double>> painterMs;
        std::vector<std::vector<double>> linkedPainterMs;
        double pageBytesGoal = kPageBytesGoal;
    };
    std::vector<FileCase> cases;
    struct Measured {
        const BenchFile* file;
        unsigned measures;
        double pageBytesGoal = kPageBytesGoal;
    };
    for (const Measured& m :
         {Measured{&small, kStartUp}, Measured{&sample, kStartUp | kPageChange | kIdle},
          Measured{&largest, kStartUp | kPageChange | kMemory}, Measured{&longToShort, kPageChange},
          Measured{&longToShorter, kPageChange, kEraseBytesGoal}}) {
        if ((m.measures & settings.parts) != 0) {
            FileCase c;
            c.file = m.file;
            c.measures = m.measures & settings.parts;
            c.pageBytesGoal = m.pageBytesGoal;
            cases.push_back(std::move(c));
        }
    }
    const std::vector<const Program*> everyProgram = inTurn(0, true);
    const auto indexOf = [&](const Program* p) {
        return static_cast<std::size_t>(std::find(everyProgram.begin(), everyProgram.end(), p) -
                                        everyProgram.begin());
    };

    if (!cases.empty()) std::cerr << "pager_bench: learning the pages\n";
    for (FileCase& c : cases) {
        c.screens.resize(everyProgram.size());
        c.figures.resize(everyProgram.size());
        c.screenFiles.resize(everyProgram.size());
        c.painterMs.resize(everyProgram.size());
        c.linkedPainterMs.resize(everyProgram.size());
        for (const Program* p : everyProgram) {
            const std::size_t i = indexOf(p);
            c.screens[i] = learnScreens(*p, *c.file, files);
            if (p->isPager) {
                c.screenFiles[i] = files.writeBytes(c.file->name + "." + std::to_string(i),
                                                    c.screens[i].firstPageBytes);
            }
        }
    }
    // The trials in three phases, each program and file alternating within a run. Start-up
    // first, one trial right after the other: a program started after the machine has idled
    // for a moment (as after the waits of the others) starts slower, which would add the same
    // time to both programs and hide their difference. The short trials (start-up, page change)
    // have more runs than the long idle ones: the median of a figure of a millisecond needs
    // them on a shared machine. The portable pager runs in the start-up and memory trials.
    std::vector<double> setUpMs;
    for (const Phase& phase : phasesOf(settings)) {
        for (int r = 0; r < phase.runs; ++r) {
            std::cerr << "pager_bench: " << phase.name << " run " << r + 1 << " of " << phase.runs
                      << "\n";
            if (phase.measures == kStartUp && !cases.empty()) setUpMs.push_back(trueMs(files));
            for (FileCase& c : cases) {
                const unsigned measures = c.measures & phase.measures;
                if (measures == 0) continue;
                const bool withPortable = (measures & (kStartUp | kMemory)) != 0;
                for (const Program* p : inTurn(r, withPortable)) {
                    const std::size_t i = indexOf(p);
                    // The portable pager only where it is compared: start-up and memory.
                    const unsigned its =
                        p == &portable ? measures & (kStartUp | kMemory) : measures;
                    timedRun(*p, *c.file, c.screens[i], files, its, settings.idle, c.figures[i]);
                    if (phase.measures == kStartUp && p->isPager) {
                        c.painterMs[i].push_back(
                            painterMs(p->painter, c.screenFiles[i], c.screens[i], files));
                        if (!p->linkedPainter.empty()) {
                            c.linkedPainterMs[i].push_back(
                                painterMs(p->linkedPainter, c.screenFiles[i], c.screens[i], files));
                        }
                    }
                }
            }
        }
    }

    const std::size_t lessIndex = indexOf(&less);
    std::vector<TableRow> rows;
    for (const FileCase& c : cases) {
        if (!(c.measures & kStartUp)) continue;
        const std::string on = c.file->name + " (" + c.file->description + ")";
        for (const Program* p : pagers) {
            const std::size_t i = indexOf(p);
            const bool isPortable = p == &portable;
            const std::string build = isPortable ? "portable build" : linking + " build";
            TableRow startUp =
                compared("start-up to the first page, " + on + ", " + build, "ms", kShownClock, 2,
                         c.figures[i].startUpMs, "less", c.figures[lessIndex].startUpMs,
                         isPortable ? kPortableStartUpGoal : kSharedStartUpGuard);
            if (!isPortable) startUp.goal += " (guard)";
            rows.push_back(startUp);
            TableRow painted = compared(
                "(for comparison) a program linked the same way that only writes that first "
                "screen of " +
                    c.file->name,
                "ms", kShownClock, 2, c.painterMs[i], "less", c.figures[lessIndex].startUpMs,
                std::nullopt);
            painted.ratioOf = "painter/less";
            rows.push_back(painted);
            if (!c.linkedPainterMs[i].empty()) {
                TableRow linked = compared(
                    "(for comparison) the same, linked against the pager's shared libraries "
                    "(libstdc++, libtermkey, libunibilium), which it does not use",
                    "ms", kShownClock, 2, c.linkedPainterMs[i], "less",
                    c.figures[lessIndex].startUpMs, std::nullopt);
                linked.ratioOf = "painter/less";
                rows.push_back(linked);
            }
        }
    }
    const std::size_t pagerIndex = indexOf(&pager);
    for (const FileCase& c : cases) {
        if (!(c.measures & kPageChange)) continue;
        const std::string on = c.file->name;
        const Figures& pf = c.figures[pagerIndex];
        const Figures& lf = c.figures[lessIndex];
        rows.push_back(compared("page change (PgDn) to the new page, " + on, "ms", kShownClock, 2,
                                pf.pageChangeMs, "less", lf.pageChangeMs, kPageTimeGoal));
        rows.push_back(compared("page change, bytes written, " + on, "bytes", "", 0,
                                pf.pageChangeBytes, "less", lf.pageChangeBytes, c.pageBytesGoal));
        const ByteFloor pagerFloor =
            byteFloor(c.screens[pagerIndex].firstPage, c.screens[pagerIndex].nextPage);
        const ByteFloor lessFloor =
            byteFloor(c.screens[lessIndex].firstPage, c.screens[lessIndex].nextPage);
        const auto constant = [](const ByteFloor& f) {
            const double bytes = static_cast<double>(f.bytes);
            return Summary{bytes, bytes, bytes};
        };
        TableRow floor{.figure = "page change, floor of bytes for the changed cells (" +
                                 std::to_string(pagerFloor.changedCells) + " cells, " +
                                 std::to_string(pagerFloor.runs) + " runs), " + on,
                       .unit = "bytes",
                       .clock = "",
                       .decimals = 0,
                       .pager = constant(pagerFloor),
                       .otherName = "less's floor",
                       .other = constant(lessFloor),
                       .ratio = ratio(summarize(pf.pageChangeBytes).median,
                                      static_cast<double>(pagerFloor.bytes)),
                       .ratioOf = "pager bytes/floor",
                       .goal = "<= 1.10",
                       .met = std::nullopt};
        if (floor.ratio) floor.met = *floor.ratio <= kFloorGoal;
        rows.push_back(floor);
    }
    for (const FileCase& c : cases) {
        if (!(c.measures & kIdle)) continue;
        TableRow idle = compared(
            "CPU while waiting " +
                std::to_string(static_cast<double>(settings.idle.count()) / 1000).substr(0, 4) +
                " s for a key, " + c.file->name,
            "s", "", 3, c.figures[pagerIndex].idleCpuSeconds, "less",
            c.figures[lessIndex].idleCpuSeconds, std::nullopt);
        idle.goal = "0.00 s";
        idle.met = idle.pager.median < 0.005;
        rows.push_back(idle);
    }
    for (const FileCase& c : cases) {
        if (!(c.measures & kMemory)) continue;
        for (const Program* p : pagers) {
            const std::size_t i = indexOf(p);
            const bool isPortable = p == &portable;
            const std::string build = isPortable ? "portable build" : linking + " build";
            rows.push_back(compared("peak resident size, " + c.file->name + ", " + build, "KiB", "",
                                    0, c.figures[i].peakKib, "less", c.figures[lessIndex].peakKib,
                                    isPortable ? kPortableMemoryGoal : kSharedMemoryGoal));
            rows.push_back(compared("private memory, " + c.file->name + ", " + build, "KiB", "", 0,
                                    c.figures[i].privateKib, "less",
                                    c.figures[lessIndex].privateKib, std::nullopt));
        }
    }

    if (settings.parts & kLoad) {
        const BenchFile big = files.writeShortLines(
            "BIG.TXT", settings.bigBytes,
            std::to_string(static_cast<double>(settings.bigBytes) / 1e6).substr(0, 5) +
                " MB of 8-byte lines");
        const BenchFile huge = files.writeShortLines(
            "HUGE.TXT", settings.hugeBytes,
            std::to_string(static_cast<double>(settings.hugeBytes) / 1e9).substr(0, 4) +
                " GB of 8-byte lines");
        const BenchFile nuls =
            files.writeNulRun("NULS.TXT", settings.nulBytes, kNulRunLine,
                              std::to_string(settings.nulBytes >> 20) +
                                  " MiB of NUL bytes, a sparse file, then one line");
        const Screens largestScreens = learnScreens(pager, largest, files);
        std::vector<double> pagerBig, wcBig, pagerLargest, wcLargest, pagerNuls, wcNuls, pagerHuge,
            wcHuge;
        for (int r = 0; r < settings.runs; ++r) {
            std::cerr << "pager_bench: load run " << r + 1 << " of " << settings.runs << "\n";
            for (const Program* p : inTurn(r, false)) {
                if (p == &pager) {
                    pagerLargest.push_back(pagerLoadMs(pager, largest, files, &largestScreens));
                    pagerBig.push_back(pagerLoadMs(pager, big, files, nullptr));
                    pagerNuls.push_back(pagerNulRunMs(pager, nuls, files));
                    pagerHuge.push_back(pagerLoadMs(pager, huge, files, nullptr));
                } else {
                    wcLargest.push_back(wcMs(largest, files));
                    wcBig.push_back(wcMs(big, files));
                    wcNuls.push_back(wcMs(nuls, files));
                    wcHuge.push_back(wcMs(huge, files));
                }
            }
        }
        rows.push_back(compared(
            "load: start to the first page, " + largest.name + " (" + largest.description + ")",
            "ms", kShownClock, 2, pagerLargest, "wc -l", wcLargest, std::nullopt));
        rows.push_back(compared("load: start to the Overflow report after the first pass, " +
                                    big.name + " (" + big.description + ")",
                                "ms", kShownClock, 1, pagerBig, "wc -l", wcBig, kBigLoadGoal));
        rows.push_back(compared("load: start to the first page, both passes, " + nuls.name + " (" +
                                    nuls.description + ")",
                                "ms", kShownClock, 1, pagerNuls, "wc -l", wcNuls, kNulLoadGoal));
        rows.push_back(compared("load: start to the Overflow report after the first pass, " +
                                    huge.name + " (" + huge.description + ")",
                                "ms", kShownClock, 1, pagerHuge, "wc -l", wcHuge, kBigLoadGoal));
    }
    if (!setUpMs.empty()) {
        TableRow setUp;
        setUp.figure =
            "(for comparison) starting a program that does nothing, true(1), and seeing it end";
        setUp.unit = "ms";
        setUp.clock = kExitClock;
        setUp.pager = summarize(setUpMs);
        rows.push_back(setUp);
    }

    std::cout << "pager (" << BENCH_BUILD_TYPE << ", " << linking << " build"
              << (pagers.size() > 1 ? "; and the portable build" : "") << ") against "
              << lessVersion() << ", alternating runs of each (" << runCounts(settings) << ", "
              << settings.runs << " load), 80x25 pseudo-terminal, TERM=xterm"
              << (settings.smoke ? ", smoke mode" : "") << "\n\n"
              << formatTable(rows) << "\n"
              << kDefinitions;
    return 0;
}

int usage() {
    std::cerr << "usage: pager_bench [--runs N] [--smoke] [--only start-up,page,memory,idle,load]"
                 " [--portable BUILD_DIR]\n";
    return 2;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    bench::Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--smoke") {
            settings.smoke = true;
            settings.runs = 1;
            settings.idle = std::chrono::milliseconds(200);
            settings.bigBytes = bench::kSmokeBigBytes;
            settings.hugeBytes = bench::kSmokeBigBytes;
            settings.nulBytes = bench::kSmokeNulBytes;
        } else if (arg == "--only" && i + 1 < argc) {
            settings.parts = 0;
            std::string list = argv[++i];
            for (std::size_t at = 0; at <= list.size();) {
                std::size_t comma = list.find(',', at);
                if (comma == std::string::npos) comma = list.size();
                const std::string name = list.substr(at, comma - at);
                bool known = false;
                for (const bench::Part& part : bench::kParts) {
                    if (name == part.name) {
                        settings.parts |= part.measures;
                        known = true;
                    }
                }
                if (!known) return bench::usage();
                at = comma + 1;
            }
        } else if (arg == "--runs" && i + 1 < argc) {
            settings.runs = std::atoi(argv[++i]);
            if (settings.runs < 1) return bench::usage();
        } else if (arg == "--portable" && i + 1 < argc) {
            // The programs run in the benchmark's own directory.
            settings.portableDir = std::filesystem::absolute(argv[++i]).string();
        } else {
            return bench::usage();
        }
    }
    try {
        return bench::run(settings);
    } catch (const std::exception& failure) {
        std::cerr << "pager_bench: " << failure.what() << "\n";
        return 1;
    }
}

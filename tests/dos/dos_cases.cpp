// The DOS lanes' shared view of the table. Built into each lane's test
// program, so that EMU_VERSION_TEXT is the variant that program tests.
#include "dos_cases.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "emuconf.h"

std::vector<Scenario> DosScenarios() {
    std::vector<Scenario> cases;
    for (const Scenario &s : LoadScenarios())
        if (s.RunsOnDos()) cases.push_back(s);
    return cases;
}

std::vector<Scenario> RealDosScenarios() {
    std::vector<Scenario> cases;
    for (const Scenario &s : LoadScenarios())
        if (s.RunsOnRealDos()) cases.push_back(s);
    return cases;
}

void AsGoldenVariant(ScreenCapture *screen) {
    const std::string have = "EMUSHIFT" EMU_VERSION_TEXT, want = "EMUSHIFT" EMU_VERSION_TEXT_386;
    if (have == want) return;
    const size_t cols = (size_t)screen->cols;
    for (int r = 0; r < screen->rows; ++r) {
        const size_t start = (size_t)r * cols;
        std::vector<unsigned char> chars(screen->chars.begin() + (ptrdiff_t)start,
                                         screen->chars.begin() + (ptrdiff_t)(start + cols));
        std::vector<unsigned char> attrs(screen->attrs.begin() + (ptrdiff_t)start,
                                         screen->attrs.begin() + (ptrdiff_t)(start + cols));
        auto found = std::search(chars.begin(), chars.end(), have.begin(), have.end());
        if (found == chars.end()) continue;
        const size_t at = (size_t)(found - chars.begin());
        const unsigned char attr = attrs[at];
        chars.erase(found, found + (ptrdiff_t)have.size());
        chars.insert(chars.begin() + (ptrdiff_t)at, want.begin(), want.end());
        attrs.erase(attrs.begin() + (ptrdiff_t)at, attrs.begin() + (ptrdiff_t)(at + have.size()));
        attrs.insert(attrs.begin() + (ptrdiff_t)at, want.size(), attr);
        // A shorter text leaves blank cells at the row's end.
        chars.resize(cols, ' ');
        attrs.resize(cols, 0x07);
        std::copy(chars.begin(), chars.end(), screen->chars.begin() + (ptrdiff_t)start);
        std::copy(attrs.begin(), attrs.end(), screen->attrs.begin() + (ptrdiff_t)start);
        if (screen->cursorRow == r && (size_t)screen->cursorCol >= at + have.size())
            screen->cursorCol -= (int)have.size() - (int)want.size();
    }
}

std::string CaseScreenProblems(const Scenario &s, const std::string &dir, bool bottomRowQuirk) {
    ScreenCapture screen;
    if (!ReadScreenDump(dir + "/SCREEN.BIN", &screen)) return "SCREEN.BIN is cut short\n";
    AsGoldenVariant(&screen);
    std::string have = FormatScreen(screen);
    // DOSBox 0.74's teletype scroll (the path of standard output on the
    // console) blanks the line it opens in attribute 07, as QEMU's VGA BIOS
    // does, where the IBM BIOS takes the attribute under the cursor; such
    // cases leave that row out there.
    if (bottomRowQuirk && s.Setting("dosbox") == "no-bottom-row") {
        std::string want = WithoutRow(ReadFileBytes(GoldenScreenPath(s)), screen.rows - 1);
        if (want == WithoutRow(have, screen.rows - 1)) return "";
        return "screen differs from " + GoldenScreenPath(s) + " (bottom row left out)\n--- want\n" +
               want + "--- have\n" + WithoutRow(have, screen.rows - 1);
    }
    return CompareGolden(GoldenScreenPath(s), have);
}

std::string RealDosCaseBatch(const Scenario &s, const std::string &dir, const std::string &program,
                             const std::string &runhook, const std::string &scrdump,
                             std::string *problem) {
    const std::string version = s.Setting("dos");
    const std::string run = version.empty() ? program : runhook + " /V" + version + " " + program;
    std::string command = CaseCommand(s, run, problem);
    if (command.empty()) return "";
    // Every case starts on a blank screen in attribute 07 with the cursor at
    // the top, and nothing writes to the screen between the program and the
    // dump.
    return "CD \\" + dir + "\nCLS\n" + command + "\n" + StatusLines() + scrdump + "\n";
}

void ParallelFor(size_t count, const std::function<void(size_t)> &job) {
    long jobs = sysconf(_SC_NPROCESSORS_ONLN);
    if (const char *set = getenv("EMUSHIFT_LANE_JOBS")) jobs = atol(set);
    if (jobs < 1) jobs = 1;
    std::atomic<size_t> next(0);
    std::vector<std::thread> pool;
    for (long i = 0; i < jobs && (size_t)i < count; ++i)
        pool.emplace_back([&]() {
            for (size_t at; (at = next++) < count;)
                job(at);
        });
    for (std::thread &thread : pool)
        thread.join();
}

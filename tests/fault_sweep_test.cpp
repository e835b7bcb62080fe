// Every file step of every operation made to fail in turn, and a disk that
// runs full: each failure must show as the report line of the step that
// failed, status 2, and the drop file's text must survive whole somewhere:
// after a failed write or close in the drop file itself, and through a run of
// any switch after it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_runner.h"
#include "run_checks.h"
#include "scenario.h"

namespace {

const char *const kStepNames[kFileSteps] = {"open",   "read",   "write",  "close", "delete",
                                            "rename", "search", "commit", "swap"};

// Upper-case name: bytes of every file in dir.
std::map<std::string, std::string> FilesIn(const std::string &dir) {
    std::map<std::string, std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string upper = name;
            for (char &c : upper)
                c = (char)toupper((unsigned char)c);
            files[upper] = ReadFileBytes(dir + "/" + name);
        }
        closedir(d);
    }
    return files;
}

// True when the drop, save or work file holds one of texts whole.
bool HoldsOneOf(const std::map<std::string, std::string> &files,
                const std::vector<std::string> &texts) {
    for (const char *name : {"DORINFO1.DEF", "DORINFO1.$$$", "DORINFO1.$$R"}) {
        auto found = files.find(name);
        for (const std::string &text : texts)
            if (found != files.end() && SameText(found->second, text)) return true;
    }
    return false;
}

struct Layout {
    std::vector<std::pair<std::string, std::string>> files; // name, fixture
};

// Runs args on files (name: bytes) in a directory of their own.
RunResult RunOnFiles(const std::vector<std::string> &args,
                     const std::map<std::string, std::string> &files, TestHostSettings host,
                     std::map<std::string, std::string> *after) {
    TempDir dir;
    std::string work = dir.path() + "/work";
    mkdir(work.c_str(), 0755);
    for (const auto &file : files)
        WriteFileBytes(work + "/" + file.first, file.second);
    host.order = kListSorted;
    RunResult result = RunProgramIn(args, host, work, dir.path());
    *after = FilesIn(work);
    return result;
}

RunResult RunOn(const std::vector<std::string> &args, const Layout &layout, TestHostSettings host,
                std::map<std::string, std::string> *after) {
    std::map<std::string, std::string> files;
    for (const auto &file : layout.files)
        files[file.first] = FixtureBytes(file.second);
    return RunOnFiles(args, files, host, after);
}

// True when the drop file itself holds one of texts whole.
bool DropHoldsOneOf(const std::map<std::string, std::string> &files,
                    const std::vector<std::string> &texts) {
    auto drop = files.find("DORINFO1.DEF");
    for (const std::string &text : texts)
        if (drop != files.end() && SameText(drop->second, text)) return true;
    return false;
}

// Each switch once more on what a failed run left, EXITINFO.BBS saying
// error-free where there was none: none may lose the drop file's text.
void ExpectNextRunsKeep(std::map<std::string, std::string> files) {
    auto drop = files.find("DORINFO1.DEF");
    if (drop == files.end()) return;
    std::string text = drop->second;
    if (!files.count("EXITINFO.BBS")) files["EXITINFO.BBS"] = FixtureBytes("exitinfo-ef.bbs");
    for (const char *arg : {"/I", "/IO", "/O", "/R", "/R-", "/D"}) {
        std::map<std::string, std::string> after;
        RunOnFiles({arg}, files, TestHostSettings(), &after);
        EXPECT_TRUE(KeepsText(after, "DORINFO1.DEF", text))
            << arg << " after the failed run lost the drop file's text";
    }
}

// The operations run restore, marker, downgrade, display, whatever the order
// of the switches; this is that order for one switch.
int OperationRank(const std::string &arg) {
    switch (toupper((unsigned char)arg[1])) {
    case 'O': return 0;
    case 'R': return 1;
    case 'I': return 2;
    default: return 3;
    }
}

struct SweepCase {
    const char *name;
    std::vector<std::string> args;
    Layout layout;
};

std::vector<SweepCase> SweepCases() {
    const std::pair<std::string, std::string> ra1{"DORINFO1.DEF", "ra1.def"},
        ra3{"DORINFO1.DEF", "ra3.def"}, save3{"DORINFO1.$$$", "ra3.def"},
        ef{"EXITINFO.BBS", "exitinfo-ef.bbs"};
    return {
        {"downgrade-3", {"/I"}, {{ra3}}},
        {"downgrade-2", {"/I"}, {{{"DORINFO1.DEF", "ra2.def"}}}},
        {"downgrade-long-lines", {"/I"}, {{{"DORINFO1.DEF", "long3.def"}}}},
        {"downgrade-nothing-to-lower", {"/I"}, {{ra1, save3}}},
        {"downgrade-discard", {"/IO"}, {{ra3}}},
        {"restore", {"/O"}, {{ra1, save3}}},
        {"restore-no-save", {"/O"}, {{ra1}}},
        {"restore-refused", {"/O"}, {{ra1, {"DORINFO1.$$$", "ra1.def"}}}},
        {"errorfree-insert", {"/R"}, {{ra3, ef}}},
        {"errorfree-remove", {"/R-"}, {{{"DORINFO1.DEF", "ra3-R.def"}, ef}}},
        // Line 5 runs across the end of the first 512-byte block.
        {"errorfree-line5-across-blocks",
         {"/R"},
         {{{"DORINFO1.DEF", "line5-across-blocks.def"}, ef}}},
        {"downgrade-line5-across-blocks", {"/I"}, {{{"DORINFO1.DEF", "line5-across-blocks.def"}}}},
        {"errorfree-not", {"/R"}, {{ra3, {"EXITINFO.BBS", "exitinfo-no.bbs"}}}},
        {"display", {"/D"}, {{ra3}}},
        {"restore-then-downgrade", {"/O", "/I"}, {{ra1, save3}}},
        {"errorfree-then-downgrade", {"/R", "/I"}, {{ra3, ef}}},
        {"downgrade-then-display", {"/I", "/D"}, {{ra3}}},
        {"everything", {"/O", "/R", "/I", "/D"}, {{ra1, save3, ef}}},
    };
}

// GoogleTest names a failing case by this.
void PrintTo(const SweepCase &c, std::ostream *out) {
    *out << c.name;
}

// The report lines on the screen, each from its bullet to the next, without
// trailing blanks; empty when the screen scrolled its first lines away.
std::vector<std::string> ReportLines(const ScreenCapture &screen) {
    std::vector<std::string> lines;
    std::string top(screen.chars.begin(),
                    screen.chars.begin() + std::min<size_t>(8, screen.chars.size()));
    if (top != "EMUSHIFT") return lines;
    for (unsigned char c : screen.chars) {
        if (c == 0xFE) lines.push_back("");
        if (!lines.empty()) lines.back() += (char)c;
    }
    for (std::string &line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

// The files a run may read: the layout's and the save and work files.
std::vector<std::string> FilesRead(const Layout &layout) {
    std::vector<std::string> names = {"DORINFO1.$$$", "DORINFO1.$$R"};
    for (const auto &file : layout.files)
        if (std::find(names.begin(), names.end(), file.first) == names.end())
            names.push_back(file.first);
    return names;
}

class FaultSweepTest : public testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweepTest, EveryFailingStepIsReportedAndLosesNothing) {
    const SweepCase &c = GetParam();
    std::map<std::string, std::string> files;

    // The drop file's text after each operation that may have run before a
    // failure: as it was, then after the first operation, and so on.
    std::vector<std::string> sorted = c.args;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string &a, const std::string &b) {
        return OperationRank(a) < OperationRank(b);
    });
    std::vector<std::string> texts;
    for (const auto &file : c.layout.files)
        if (file.first == "DORINFO1.DEF") texts.push_back(FixtureBytes(file.second));
    for (size_t k = 1; k <= sorted.size(); ++k) {
        RunOn(std::vector<std::string>(sorted.begin(), sorted.begin() + (long)k), c.layout,
              TestHostSettings(), &files);
        // A restore that went through leaves the drop file where the save was.
        for (const char *name : {"DORINFO1.DEF", "DORINFO1.$$$"})
            if (files.count(name)) texts.push_back(files[name]);
    }

    RunResult clean = RunOn(c.args, c.layout, TestHostSettings(), &files);
    ASSERT_EQ((size_t)kFileSteps, clean.steps.size());
    std::string exitInfo;
    for (const auto &file : c.layout.files)
        if (file.first == "EXITINFO.BBS") exitInfo = FixtureBytes(file.second);

    for (int kind = 0; kind < kFileSteps; ++kind) {
        for (int n = 1; n <= clean.steps[(size_t)kind]; ++n) {
            SCOPED_TRACE(std::string(kStepNames[kind]) + " step " + std::to_string(n) + " of " +
                         std::to_string(clean.steps[(size_t)kind]) + " fails");
            TestHostSettings host;
            host.faultSteps = 1u << kind;
            host.faultCountdown = n;
            RunResult result = RunOn(c.args, c.layout, host, &files);
            ReportText report = LastReportLine(result.screen);
            // A step made after the run had failed already changes nothing.
            bool asClean = clean.status == 2 && result.status == 2 &&
                           LastReportLine(clean.screen).text == report.text;
            // A drop file that does not open to be written is looked at for
            // reading alone: one that needs no change ends as the clean run.
            bool lookedAt = kind == kStepOpen && result.status == clean.status &&
                            clean.status == 3 && LastReportLine(clean.screen).text == report.text;
            if (!asClean && !lookedAt && (kind != kStepSearch || result.status == 2)) {
                // A failing search ends the listing early: it may find
                // nothing, or nothing more than it had already found.
                EXPECT_EQ(2, result.status);
                EXPECT_EQ(12, report.colour) << report.text;
                EXPECT_NE(0u, FailureKinds(report.text) & (1u << kind))
                    << "the report line is not that of a failed " << kStepNames[kind] << ": \""
                    << report.text << "\"";
            }
            EXPECT_TRUE(texts.empty() || HoldsOneOf(files, texts))
                << "no file holds the drop file's text whole";
            // A failed write or close, of a rewrite above all, leaves the drop
            // file as it was, and the runs after it build on that.
            if ((kind == kStepWrite || kind == kStepClose) && result.status == 2) {
                EXPECT_TRUE(texts.empty() || DropHoldsOneOf(files, texts))
                    << "the drop file does not hold its text whole";
                ExpectNextRunsKeep(files);
            }
            for (const auto &file : files)
                EXPECT_TRUE(file.first == "DORINFO1.DEF" || file.first == "DORINFO1.$$$" ||
                            file.first == "DORINFO1.$$R" || file.first == "EXITINFO.BBS")
                    << "unexpected file " << file.first;
            if (!exitInfo.empty()) {
                EXPECT_EQ(exitInfo, files["EXITINFO.BBS"]);
            }
            // Up to the failure the run says what the clean run says: nothing
            // of a failed step, a piece of a failed read, is looked at. (A
            // failed search only ends the listing, which changes the path.)
            std::vector<std::string> failed = ReportLines(result.screen),
                                     whole = ReportLines(clean.screen);
            if (!asClean && kind != kStepSearch && !failed.empty() && !whole.empty()) {
                failed.pop_back();
                EXPECT_TRUE(failed.size() <= whole.size() &&
                            std::equal(failed.begin(), failed.end(), whole.begin()))
                    << "a report line before the failure that the clean run does not write: \""
                    << (failed.empty() ? "" : failed.back()) << "\"";
            }
        }
    }

    // A failed read names the file whose read failed, at every read of it.
    for (const std::string &name : FilesRead(c.layout)) {
        for (int n = 1; n <= clean.steps[kStepRead]; ++n) {
            SCOPED_TRACE("read " + std::to_string(n) + " of " + name + " fails");
            TestHostSettings host;
            host.faultSteps = 1u << kStepRead;
            host.faultCountdown = n;
            host.faultFile = name.c_str();
            RunResult result = RunOn(c.args, c.layout, host, &files);
            ReportText report = LastReportLine(result.screen);
            if (result.status != 2 || (FailureKinds(report.text) & (1u << kStepRead)) == 0) break;
            EXPECT_NE(std::string::npos, report.text.find(name)) << report.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweepTest, testing::ValuesIn(SweepCases()),
                         CaseName<SweepCase>);

// ---- A full disk -------------------------------------------------------------

// A small tmpfs for one test, unmounted again however the test ends.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string &mountPoint) : path_(mountPoint) {
        mkdir(path_.c_str(), 0755);
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
        error_ = errno;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const {
        return mounted_;
    }
    const char *error() const {
        return strerror(error_);
    }

    // Fills the disk, then frees exactly freeBytes (a whole number of pages).
    bool FillLeaving(off_t freeBytes) {
        std::string filler = path_ + "/FILLER.BIN";
        int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        static const char kBlock[4096] = {1};
        off_t size = 0;
        for (ssize_t wrote; (wrote = write(fd, kBlock, sizeof kBlock)) > 0;)
            size += wrote;
        bool full = errno == ENOSPC;
        off_t pages = (size + 4095) / 4096 * 4096;
        bool ok = full && pages >= freeBytes && ftruncate(fd, pages - freeBytes) == 0;
        close(fd);
        return ok;
    }

  private:
    std::string path_;
    bool mounted_ = false;
    int error_ = 0;
};

struct FullDiskCase {
    const char *name;
    std::vector<std::string> args;
    std::string drop;
    std::string save; // a save file beside it, when not empty
    bool roomForCopy; // room for one copy of the drop file, none for a second
    const char *report;
    bool swapUnable; // the save file is a copy, not a second name
};

void PrintTo(const FullDiskCase &c, std::ostream *out) {
    *out << c.name;
}

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, ShowsAsAFailedWriteAndLosesNothing) {
    const FullDiskCase &c = GetParam();
    TempDir dir;
    SmallDisk disk(dir.path() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    std::string work = dir.path() + "/disk";
    WriteFileBytes(work + "/DORINFO1.DEF", c.drop);
    if (!c.save.empty()) WriteFileBytes(work + "/DORINFO1.$$$", c.save);
    WriteFileBytes(work + "/EXITINFO.BBS", FixtureBytes("exitinfo-ef.bbs"));
    off_t copyPages = ((off_t)CopyForm(c.drop).size() + 4095) / 4096 * 4096;
    ASSERT_TRUE(disk.FillLeaving(c.roomForCopy ? copyPages : 0));

    TestHostSettings host;
    host.swapUnable = c.swapUnable;
    RunResult result = RunProgramIn(c.args, host, work, dir.path());
    EXPECT_EQ(2, result.status);
    ReportText report = LastReportLine(result.screen);
    EXPECT_EQ(c.report, report.text);
    EXPECT_EQ(12, report.colour);
    // The drop file is as it was, the save file too, and nothing made by the
    // run is left.
    std::map<std::string, std::string> files = FilesIn(work);
    EXPECT_EQ(Escape(c.drop), Escape(files["DORINFO1.DEF"]));
    EXPECT_EQ(Escape(c.save), Escape(files["DORINFO1.$$$"]));
    EXPECT_EQ(0u, files.count("DORINFO1.$$R") + files.count("DORINFO1.$$C"));
}

// A drop file of ten pages, so that one copy fits where two do not; its
// line 10 as code (with its line end), or else ra3.def's.
std::string PaddedDrop(const char *code = 0) {
    std::string drop = FixtureBytes("ra3.def");
    if (code != 0) drop.replace(drop.find("\r\n3\r\n") + 2, 3, code);
    for (int i = 0; i < 5000; ++i)
        drop += "padding\r\n";
    return drop;
}

std::vector<FullDiskCase> FullDiskCases() {
    std::string ra3 = FixtureBytes("ra3.def"), ra1 = FixtureBytes("ra1.def");
    const char *kNoWork = " ooops, couldn't write the DORINFO1.$$R file!";
    return {
        {"downgrade-no-room", {"/I"}, ra3, "", false, kNoWork, false},
        {"errorfree-no-room", {"/R"}, ra3, "", false, kNoWork, false},
        {"restore-no-room",
         {"/O"},
         FixtureBytes("ra1-R.def"),
         FixtureBytes("ra3-more.def"),
         false,
         kNoWork,
         false},
        // Where the save file is a copy, it fits and the lowered text, which
        // drops the rest of line 10, does not: the save file made goes again.
        {"downgrade-no-room-to-rewrite",
         {"/I"},
         PaddedDrop("3 ANSI/AVATAR\r\n"),
         "",
         true,
         kNoWork,
         true},
    };
}

// A code that changes alone goes over the old one in place: /I needs room
// for its save file (a copy) and nothing more, /O none at all.
TEST(FullDisk, CodeChangedInPlaceNeedsNoRoomPastTheSaveFile) {
    std::string ra3 = PaddedDrop(), ra1 = ra3;
    ra1[ra3.find("\r\n3\r\n") + 2] = '1';
    const struct {
        int status;
        const char *args;
        std::string drop, save, dropAfter, saveAfter;
        bool roomForCopy;
    } kRuns[] = {
        {0, "/I", ra3, "", ra1, ra3, true},
        {3, "/O", ra1, ra3, ra3, "", false},
    };
    for (const auto &run : kRuns) {
        SCOPED_TRACE(run.args);
        TempDir dir;
        SmallDisk disk(dir.path() + "/disk");
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
        std::string work = dir.path() + "/disk";
        WriteFileBytes(work + "/DORINFO1.DEF", run.drop);
        if (!run.save.empty()) WriteFileBytes(work + "/DORINFO1.$$$", run.save);
        ASSERT_TRUE(
            disk.FillLeaving(run.roomForCopy ? ((off_t)ra3.size() + 4095) / 4096 * 4096 : 0));
        TestHostSettings host;
        host.swapUnable = true;
        RunResult result = RunProgramIn({run.args}, host, work, dir.path());
        EXPECT_EQ(run.status, result.status);
        std::map<std::string, std::string> files = FilesIn(work);
        EXPECT_EQ(Escape(run.dropAfter), Escape(files["DORINFO1.DEF"]));
        EXPECT_EQ(Escape(run.saveAfter), Escape(files["DORINFO1.$$$"]));
        EXPECT_EQ(0u, files.count("DORINFO1.$$R") + files.count("DORINFO1.$$C"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, FullDiskTest, testing::ValuesIn(FullDiskCases()),
                         CaseName<FullDiskCase>);

// A drop file of one or two pages, give or take a few lines, often with bare
// LFs, whose copy or rewrite may need a page more than the disk has.
std::string RandomDrop(std::mt19937 &random) {
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    std::string eol = pick(2) ? "\n" : "\r\n";
    const char *const kCodes[] = {"3", "2", "1", "0"};
    std::string text = "THE CELLAR BBS" + eol + "JOHN" + eol + "SYSOP" + eol + "COM1" + eol +
                       (pick(2) ? "19200 BAUD,N,8,1" : "19200 BAUD-R,N,8,1") + eol + "0" + eol +
                       "JANE" + eol + "DOE" + eol + "SPRINGFIELD" + eol + kCodes[pick(4)] + eol +
                       "100" + eol + "60" + eol + "F" + eol;
    size_t size = (size_t)(4096 * (1 + pick(2)) - pick(300));
    while (text.size() + 8 + eol.size() <= size)
        text += "padding" + eol;
    return text;
}

// Random sequences of switches on a disk with no room or a page or two to
// spare: whatever fails, no run loses the drop file's text. A failed run
// leaves it whole in the drop file; any other may change lines 5 and 10.
// EMUSHIFT_FULL_DISK_SEQUENCES sets how many (100 by default).
TEST(FullDiskSequences, NoRunLosesTheDropFile) {
    TempDir dir;
    std::string work = dir.path() + "/disk";
    SmallDisk disk(work);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    const char *count = getenv("EMUSHIFT_FULL_DISK_SEQUENCES");
    int sequences = count != 0 ? atoi(count) : 100;
    static const char *const kSwitches[] = {"/I", "/IO", "/O", "/R", "/R-", "/D"};
    std::mt19937 random(20261221);
    int runs = 0, failed = 0, lost = 0;
    for (int s = 0; s < sequences && lost == 0; ++s) {
        for (const auto &file : FilesIn(work))
            unlink((work + "/" + file.first).c_str());
        std::string text = RandomDrop(random);
        WriteFileBytes(work + "/DORINFO1.DEF", text);
        WriteFileBytes(work + "/EXITINFO.BBS", FixtureBytes("exitinfo-ef.bbs"));
        // Now and then a save file an earlier /I left.
        if (random() % 3 == 0) WriteFileBytes(work + "/DORINFO1.$$$", FixtureBytes("ra3.def"));
        ASSERT_TRUE(disk.FillLeaving((off_t)(random() % 3) * 4096));
        std::string history;
        for (int r = 0, length = 2 + (int)(random() % 4); r < length; ++r) {
            const char *arg = kSwitches[random() % 6];
            history += std::string(" ") + arg;
            RunResult result = RunProgramIn({arg}, TestHostSettings(), work, dir.path());
            std::map<std::string, std::string> files = FilesIn(work);
            ++runs;
            bool kept = result.status == 2 ? DropHoldsOneOf(files, {text})
                                           : KeepsText(files, "DORINFO1.DEF", text);
            if (result.status == 2) ++failed;
            if (!kept) {
                ++lost;
                ADD_FAILURE() << "sequence" << history << " lost the drop file's text ("
                              << text.size() << " bytes, status " << result.status << ", \""
                              << LastReportLine(result.screen).text << "\")";
                break;
            }
            text = files["DORINFO1.DEF"];
        }
    }
    std::cout << sequences << " full-disk sequences, " << runs << " runs, " << failed
              << " of them failed, " << lost << " lost the drop file's text\n";
}

} // namespace

// Everyday sequences of runs, each run with its status and the directory
// left at the end compared entry by entry (bytes, permission bits, owner,
// time, links), on the test platform swapping new texts in, on the test
// platform copying them in place as DOS does, and on the real Linux program:
// a second /I, two nodes in one directory, a stale name differing only in
// case, private and linked drop files, bare LF line ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "dir_state.h"
#include "process.h"
#include "program_runner.h"
#include "scenario.h"

namespace {

const std::string kProgram = EMUSHIFT_PROGRAM;

// One run of a sequence and the status it must end with.
struct Step {
    std::string arg;
    int status;
};

struct SequenceCase {
    const char *name;
    DirState before;
    std::vector<Step> runs;
    DirState after;
};

std::string BareLf(const std::string &bytes) {
    std::string lf;
    for (char c : bytes)
        if (c != '\r') lf += c;
    return lf;
}

// A file of a fixture, in bare LF form with lf.
DirEntry Fixture(const std::string &name, bool lf = false, mode_t mode = 0600) {
    std::string bytes = FixtureBytes(name);
    return FileEntry(lf ? BareLf(bytes) : bytes, mode);
}

DirEntry Older(DirEntry e, int seconds) {
    e.mtime = kLaidOutNs - seconds * 1000000000LL;
    return e;
}

// An owner other than the test's own where the test may give one (root).
DirEntry OwnedElsewhere(DirEntry e) {
    if (geteuid() == 0) e.uid = 4321, e.gid = 8765;
    return e;
}

DirEntry Link(const std::string &target) {
    DirEntry e;
    e.symlink = true;
    e.bytes = target;
    return e;
}

// ra3.def with lines 2 to 4 ending in a bare LF and the rest in CR LF.
std::string MixedEnds(const std::string &fixture) {
    std::string bytes = FixtureBytes(fixture), mixed;
    int line = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && line >= 2 && line <= 4) continue;
        mixed += bytes[i];
        if (bytes[i] == '\n') ++line;
    }
    return mixed;
}

std::vector<SequenceCase> SequenceCases() {
    DirEntry ef = Fixture("exitinfo-ef.bbs");
    return {
        // The second /I finds the save file holding this drop file's
        // original and keeps it, so /O still gives the original code back.
        {"downgrade-twice-then-restore",
         {{"DORINFO1.DEF", Fixture("ra3.def")}},
         {{"/I", 0}, {"/I", 3}, {"/O", 3}},
         {{"DORINFO1.DEF", Fixture("ra3.def")}}},
        {"downgrade-2-twice-then-restore",
         {{"DORINFO1.DEF", Fixture("ra2.def")}},
         {{"/I", 0}, {"/I", 3}, {"/O", 3}},
         {{"DORINFO1.DEF", Fixture("ra2.def")}}},
        {"downgrade-then-discard-keeps-save",
         {{"DORINFO1.DEF", Fixture("ra3.def")}},
         {{"/I", 0}, {"/IO", 3}, {"/O", 3}},
         {{"DORINFO1.DEF", Fixture("ra3.def")}}},
        // A save file an earlier caller left is not this drop file's original.
        {"downgrade-drops-earlier-callers-save",
         {{"DORINFO1.DEF", Fixture("ra1.def")}, {"DORINFO1.$$$", Fixture("long3.def")}},
         {{"/I", 3}, {"/O", 0}},
         {{"DORINFO1.DEF", Fixture("ra1.def")}}},
        {"discard-twice",
         {{"DORINFO1.DEF", Fixture("ra3.def")}},
         {{"/IO", 0}, {"/IO", 3}, {"/O", 0}},
         {{"DORINFO1.DEF", Fixture("ra1.def")}}},
        // Each node's save file goes back into its own drop file, whichever
        // drop file is newest.
        {"two-nodes-restore-each-own",
         {{"DORINFO1.DEF", Older(Fixture("ra1.def"), 60)},
          {"DORINFO1.$$$", Older(Fixture("ra3.def"), 60)},
          {"DORINFO2.DEF", Fixture("ra0.def")},
          {"DORINFO2.$$$", Fixture("dorinfo2.def")}},
         {{"/O", 3}, {"/O", 3}, {"/O", 0}},
         {{"DORINFO1.DEF", Older(Fixture("ra3.def"), 60)},
          {"DORINFO2.DEF", Fixture("dorinfo2.def")}}},
        {"two-nodes-older-node-restores-own",
         {{"DORINFO1.DEF", Older(Fixture("ra1.def"), 60)},
          {"DORINFO1.$$$", Older(Fixture("ra3.def"), 60)},
          {"DORINFO2.DEF", Fixture("ra0.def")}},
         {{"/O", 3}},
         {{"DORINFO1.DEF", Older(Fixture("ra3.def"), 60)}, {"DORINFO2.DEF", Fixture("ra0.def")}}},
        // Where names keep their case, a stale DORINFOA.DEF is not
        // DORINFOa.DEF, and stays as it is.
        {"stale-case-variant",
         {{"DORINFOA.DEF", Older(Fixture("ra2.def"), 3600)}, {"DORINFOa.DEF", Fixture("ra3.def")}},
         {{"/I", 0}, {"/O", 3}},
         {{"DORINFOA.DEF", Older(Fixture("ra2.def"), 3600)}, {"DORINFOa.DEF", Fixture("ra3.def")}}},
        // A drop file that may not be written is refused before anything is made.
        {"read-only-drop-file",
         {{"DORINFO1.DEF", Fixture("ra3.def", false, 0400)}, {"EXITINFO.BBS", ef}},
         {{"/I", 2}, {"/IO", 2}, {"/R", 2}},
         {{"DORINFO1.DEF", Fixture("ra3.def", false, 0400)}, {"EXITINFO.BBS", ef}}},
        {"read-only-drop-file-restore",
         {{"DORINFO1.DEF", Fixture("ra1.def", false, 0400)}, {"DORINFO1.$$$", Fixture("ra3.def")}},
         {{"/O", 2}},
         {{"DORINFO1.DEF", Fixture("ra1.def", false, 0400)}, {"DORINFO1.$$$", Fixture("ra3.def")}}},
        // The caller's name stays as private as the BBS made it, with its owner.
        {"private-drop-file",
         {{"DORINFO1.DEF", OwnedElsewhere(Fixture("ra3.def", false, 0600))}},
         {{"/I", 0}},
         {{"DORINFO1.DEF", OwnedElsewhere(Fixture("ra1.def", false, 0600))},
          {"DORINFO1.$$$", OwnedElsewhere(Fixture("ra3.def", false, 0600))}}},
        {"private-drop-file-restore",
         {{"DORINFO1.DEF", OwnedElsewhere(Fixture("ra1.def", false, 0640))},
          {"DORINFO1.$$$", OwnedElsewhere(Fixture("ra3.def", false, 0640))}},
         {{"/O", 3}},
         {{"DORINFO1.DEF", OwnedElsewhere(Fixture("ra3.def", false, 0640))}}},
        {"private-drop-file-marker",
         {{"DORINFO1.DEF", OwnedElsewhere(Fixture("ra3.def", false, 0660))}, {"EXITINFO.BBS", ef}},
         {{"/R", 3}, {"/R-", 3}, {"/R", 3}},
         {{"DORINFO1.DEF", OwnedElsewhere(Fixture("ra3-R.def", false, 0660))},
          {"EXITINFO.BBS", ef}}},
        // A drop file that is a link stays one; its target is rewritten.
        {"linked-drop-file",
         {{"DORINFO1.DEF", Link("NODE1.TXT")}, {"NODE1.TXT", Fixture("ra3.def", false, 0640)}},
         {{"/I", 0}},
         {{"DORINFO1.DEF", Link("NODE1.TXT")},
          {"NODE1.TXT", Fixture("ra1.def", false, 0640)},
          {"DORINFO1.$$$", Fixture("ra3.def", false, 0640)}}},
        {"linked-drop-file-round-trip",
         {{"DORINFO1.DEF", Link("NODE1.TXT")},
          {"NODE1.TXT", Fixture("ra3.def")},
          {"EXITINFO.BBS", ef}},
         {{"/I", 0}, {"/O", 3}, {"/R", 3}, {"/R-", 3}},
         {{"DORINFO1.DEF", Link("NODE1.TXT")},
          {"NODE1.TXT", Fixture("ra3.def")},
          {"EXITINFO.BBS", ef}}},
        {"second-name-of-drop-file",
         {{"DORINFO1.DEF", Fixture("ra3.def")}, {"NODE1.TXT", SecondNameOf("DORINFO1.DEF")}},
         {{"/I", 0}},
         {{"DORINFO1.DEF", Fixture("ra1.def")},
          {"DORINFO1.$$$", Fixture("ra3.def")},
          {"NODE1.TXT", SecondNameOf("DORINFO1.DEF")}}},
        // Each line's end comes back as the file had it.
        {"bare-lf-round-trip",
         {{"DORINFO1.DEF", Fixture("ra3.def", true)}},
         {{"/I", 0}, {"/O", 3}},
         {{"DORINFO1.DEF", Fixture("ra3.def", true)}}},
        {"bare-lf-downgrade",
         {{"DORINFO1.DEF", Fixture("ra2.def", true)}},
         {{"/I", 0}},
         {{"DORINFO1.DEF", Fixture("ra0.def", true)}, {"DORINFO1.$$$", Fixture("ra2.def", true)}}},
        {"bare-lf-marker",
         {{"DORINFO1.DEF", Fixture("ra3.def", true)}, {"EXITINFO.BBS", ef}},
         {{"/R", 3}},
         {{"DORINFO1.DEF", Fixture("ra3-R.def", true)}, {"EXITINFO.BBS", ef}}},
        {"mixed-line-ends-round-trip",
         {{"DORINFO1.DEF", FileEntry(MixedEnds("ra3.def"))}, {"EXITINFO.BBS", ef}},
         {{"/I", 0}, {"/R", 3}, {"/O", 3}, {"/R-", 3}},
         {{"DORINFO1.DEF", FileEntry(MixedEnds("ra3.def"))}, {"EXITINFO.BBS", ef}}},
    };
}

// Where a sequence runs.
enum Host { kSwapping, kInPlace, kLinux };
const char *const kHostNames[] = {"TestPlatform", "TestPlatformInPlace", "LinuxProgram"};

struct HostedCase {
    SequenceCase c;
    Host host;
};

void PrintTo(const HostedCase &h, std::ostream *out) {
    *out << h.c.name << " on " << kHostNames[h.host];
}

std::vector<HostedCase> HostedCases() {
    std::vector<HostedCase> cases;
    for (int host = 0; host < 3; ++host)
        for (const SequenceCase &c : SequenceCases())
            cases.push_back({c, (Host)host});
    return cases;
}

std::string HostedName(const testing::TestParamInfo<HostedCase> &info) {
    std::string name = std::string(kHostNames[info.param.host]) + "_";
    for (const char *p = info.param.c.name; *p != 0; ++p)
        name += isalnum((unsigned char)*p) ? *p : '_';
    return name;
}

class Sequence : public testing::TestWithParam<HostedCase> {};

TEST_P(Sequence, EachRunAndTheEnd) {
    const HostedCase &h = GetParam();
    ShmDir dir("emushift-sequence");
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    LayOutDir(work, h.c.before);
    for (size_t i = 0; i < h.c.runs.size(); ++i) {
        const Step &step = h.c.runs[i];
        int status;
        if (h.host == kLinux) {
            status = RunProcess({kProgram, step.arg}, work, dir.path() + "/out.txt").status;
        } else {
            TestHostSettings host;
            host.swapUnable = h.host == kInPlace;
            status = RunProgramIn({step.arg}, host, work, dir.path()).status;
        }
        EXPECT_EQ(step.status, status) << "run " << i + 1 << ", " << step.arg << ", left:\n"
                                       << Describe(ReadDir(work));
    }
    std::string difference = DirDifference(h.c.after, ReadDir(work));
    EXPECT_EQ("", difference);
}

INSTANTIATE_TEST_SUITE_P(Everyday, Sequence, testing::ValuesIn(HostedCases()), HostedName);

// A directory the program may search but not list: /O cannot tell whether
// a save file is there, which is a failure, not "no change back needed".
TEST(LinuxDirectory, UnreadableDirectoryFailsTheRestore) {
    ShmDir dir("emushift-sequence");
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    LayOutDir(work, {{"DORINFO1.DEF", Fixture("ra1.def", false, 0666)},
                     {"DORINFO1.$$$", Fixture("ra3.def", false, 0666)}});
    // Root reads every directory: the run is made as nobody instead.
    ProcessOptions options;
    if (geteuid() == 0) options.uid = 65534;
    ASSERT_EQ(0, chmod(work.c_str(), 0333));
    ProcessResult result = RunProcess({kProgram, "/O"}, work, dir.path() + "/out.txt", options);
    chmod(work.c_str(), 0755);
    EXPECT_EQ(2, result.status) << result.output;
    EXPECT_EQ("", DirDifference({{"DORINFO1.DEF", Fixture("ra1.def", false, 0666)},
                                 {"DORINFO1.$$$", Fixture("ra3.def", false, 0666)}},
                                ReadDir(work)));
}

} // namespace

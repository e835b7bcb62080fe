// Files no BBS writes but a disk can hold, made at run time: a line of a
// megabyte, directories, links, named pipes and unreadable files under the
// program's names. Each run must end in the program's own
// report line and status with every file as the case says.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "program_runner.h"
#include "run_checks.h"
#include "scenario.h"

namespace {

// Runs the program over directories laid out with awkward entries and checks how each run ends.
// OddCases is a table that gives each case its entries before the run, the arguments, and the
// status, report line and full set of entries expected after it. The test body has LayOut make the
// first list in a fresh work directory, calls RunProgramIn there, reads the report line off the
// captured screen and has CompareEntries hold the directory against the second list. A new
// EntryKind needs a branch in both helpers: without one LayOut makes a plain file and
// CompareEntries checks only that the name exists.
enum EntryKind { kFile, kDirectory, kDanglingLink, kSymlink, kHardLink, kFifo };

// One directory entry before or after a run; a link's target is in bytes.
struct Entry {
    std::string name;
    EntryKind kind = kFile;
    std::string bytes;
    // Used when a file, directory or pipe is made. Links take no mode, and CompareEntries ignores
    // it, so an expected entry need not repeat an odd one.
    mode_t mode = 0644;
};

Entry File(const std::string &name, const std::string &bytes, mode_t mode = 0644) {
    return {name, kFile, bytes, mode};
}
Entry Directory(const std::string &name) {
    return {name, kDirectory, "", 0755};
}
// The link points at NOWHERE.TXT, which must never come into being.
Entry DanglingLink(const std::string &name) {
    // No target is stored, because LayOut supplies the fixed name itself; if a run creates that
    // file, CompareEntries reports it as unexpected.
    return {name, kDanglingLink, "", 0777};
}

Entry Symlink(const std::string &name, const std::string &target) {
    return {name, kSymlink, target, 0777};
}
// A second name of the file target in the same directory.
Entry HardLink(const std::string &name, const std::string &target) {
    // The target has to stand earlier in the list, since LayOut goes through it in order and
    // link() needs an existing file. As an expected entry this asks that both names share an
    // inode; a save file the program made anew is listed as a File instead.
    return {name, kHardLink, target, 0644};
}
Entry Fifo(const std::string &name) {
    return {name, kFifo, "", 0644};
}

std::string Fixture(const std::string &name) {
    return FixtureBytes(name);
}

// A drop file whose first line is a megabyte long, then a whole drop file.
std::string MegabyteLine() {
    return std::string(1 << 20, 'A') + "\r\n" + Fixture("ra3.def");
}

void LayOut(const std::vector<Entry> &entries, const std::string &work) {
    for (const Entry &e : entries) {
        std::string path = work + "/" + e.name;
        if (e.kind == kDirectory) {
            ASSERT_EQ(0, mkdir(path.c_str(), e.mode));
        } else if (e.kind == kDanglingLink) {
            ASSERT_EQ(0, symlink("NOWHERE.TXT", path.c_str()));
        } else if (e.kind == kSymlink) {
            ASSERT_EQ(0, symlink(e.bytes.c_str(), path.c_str()));
        } else if (e.kind == kHardLink) {
            ASSERT_EQ(0, link((work + "/" + e.bytes).c_str(), path.c_str()));
        } else if (e.kind == kFifo) {
            ASSERT_EQ(0, mkfifo(path.c_str(), e.mode));
        } else {
            WriteFileBytes(path, e.bytes);
            // The mode is set after the bytes are written, so a write-only file (0200) gets its
            // content first, and the umask takes nothing from the mode.
            ASSERT_EQ(0, chmod(path.c_str(), e.mode));
        }
    }
}

// Describes every way the directory differs from entries; empty when alike.
std::string CompareEntries(const std::vector<Entry> &entries, const std::string &work) {
    // Holds the names found on disk. Each expected entry takes its own out, and what is left at
    // the end is unexpected. If the directory can't be opened the list stays empty and every
    // expected entry is reported missing.
    std::vector<std::string> names;
    if (DIR *dir = opendir(work.c_str())) {
        while (struct dirent *d = readdir(dir))
            if (std::string(d->d_name) != "." && std::string(d->d_name) != "..")
                names.push_back(d->d_name);
        closedir(dir);
    }
    std::string problems;
    for (const Entry &e : entries) {
        std::string path = work + "/" + e.name;
        auto found = std::find(names.begin(), names.end(), e.name);
        struct stat st;
        // lstat looks at the entry itself. With stat a dangling link would count as missing, and a
        // link would pass for the file it points at.
        if (found == names.end() || lstat(path.c_str(), &st) != 0) {
            problems += "missing " + e.name + "\n";
            continue;
        }
        // The name leaves the list even when a check below fails, so one entry is not reported as
        // both different and unexpected.
        names.erase(found);
        if (e.kind == kDirectory && !S_ISDIR(st.st_mode)) problems += e.name + " is no directory\n";
        if (e.kind == kDanglingLink && !S_ISLNK(st.st_mode)) problems += e.name + " is no link\n";
        if (e.kind == kFifo && !S_ISFIFO(st.st_mode)) problems += e.name + " is no pipe\n";
        if (e.kind == kSymlink) {
            char target[256] = {0};
            if (!S_ISLNK(st.st_mode) || readlink(path.c_str(), target, sizeof target - 1) < 0 ||
                e.bytes != target)
                problems += e.name + " is no link to " + e.bytes + "\n";
        }
        struct stat other;
        if (e.kind == kHardLink &&
            (stat((work + "/" + e.bytes).c_str(), &other) != 0 || other.st_ino != st.st_ino))
            problems += e.name + " is no second name of " + e.bytes + "\n";
        // The lstat result must be a regular file, so a link left under this name fails even if
        // the bytes read through it match. Only the first 60 bytes are quoted, which keeps a
        // megabyte case's message short.
        if (e.kind == kFile) {
            std::string have = ReadFileBytes(path);
            if (!S_ISREG(st.st_mode) || have != e.bytes)
                problems += e.name + " differs: " + std::to_string(have.size()) + " bytes \"" +
                            Escape(have.substr(0, 60)) + "\", want " +
                            std::to_string(e.bytes.size()) + " bytes \"" +
                            Escape(e.bytes.substr(0, 60)) + "\"\n";
        }
    }
    for (const std::string &extra : names)
        problems += "unexpected " + extra + "\n";
    return problems;
}

struct OddCase {
    // Becomes part of the test's name through CaseName, so two names must differ in more than
    // punctuation: '-' and '.' both turn into '_'.
    const char *name;
    std::vector<std::string> args;
    std::vector<Entry> before;
    // In this table 2 goes with a failure report, for which the test also wants the colour red. 3
    // covers runs that change nothing as well as runs of /R and /O that do change the drop file.
    int status;
    // Compared as a prefix, so a case can leave out how the line goes on. It starts with the blank
    // after the bullet, which LastReportLine keeps.
    const char *report; // how the last report line begins, bullet excluded
    // The whole directory, not just the changes: an entry left out here must be gone after the
    // run, as DORINFO1.$$$ is in link-as-save-discard.
    std::vector<Entry> after;
};

std::vector<OddCase> OddCases() {
    const std::string ra0 = Fixture("ra0.def"), ra1 = Fixture("ra1.def"), ra2 = Fixture("ra2.def"),
                      ra3 = Fixture("ra3.def"), ra3R = Fixture("ra3-R.def");
    const std::string ef = Fixture("exitinfo-ef.bbs");
    const std::string big = MegabyteLine();
    const char *kNoDrop = " darn, couldn't find a DORINFO1.DEF file!";
    const char *kNoSave = " initial emulation not AVATAR or ANSI/AVATAR - no change back needed";
    return {
        // Line 10 falls inside the long line: no code there to lower.
        {"megabyte-line-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", big)},
         3,
         " current emulation is UNKNOWN - not changing anything!",
         {File("DORINFO1.DEF", big)}},
        {"megabyte-line-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", big), File("EXITINFO.BBS", ef)},
         3,
         " warning - can't make out line 5 of DORINFO1.DEF - left as it is!",
         {File("DORINFO1.DEF", big), File("EXITINFO.BBS", ef)}},
        {"megabyte-line-display",
         {"/D"},
         {File("DORINFO1.DEF", big)},
         4,
         " current contents of DORINFO1.DEF file:",
         {File("DORINFO1.DEF", big)}},

        {"directory-as-drop-downgrade",
         {"/I"},
         {Directory("DORINFO1.DEF")},
         2,
         kNoDrop,
         {Directory("DORINFO1.DEF")}},
        {"directory-as-drop-display",
         {"/D"},
         {Directory("DORINFO1.DEF")},
         2,
         kNoDrop,
         {Directory("DORINFO1.DEF")}},
        {"directory-as-drop-restore",
         {"/O"},
         {Directory("DORINFO1.DEF"), File("DORINFO1.$$$", ra3)},
         2,
         " darn, couldn't find the DORINFO1.DEF file!",
         {Directory("DORINFO1.DEF"), File("DORINFO1.$$$", ra3)}},
        {"directory-as-save-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra3), Directory("DORINFO1.$$$")},
         2,
         " ooops, couldn't create the DORINFO1.$$$ file!",
         {File("DORINFO1.DEF", ra3), Directory("DORINFO1.$$$")}},
        {"directory-as-save-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra1), Directory("DORINFO1.$$$")},
         0,
         kNoSave,
         {File("DORINFO1.DEF", ra1), Directory("DORINFO1.$$$")}},
        {"directory-as-work-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3), Directory("DORINFO1.$$R"), File("EXITINFO.BBS", ef)},
         2,
         " ooops, couldn't create the DORINFO1.$$R file!",
         {File("DORINFO1.DEF", ra3), Directory("DORINFO1.$$R"), File("EXITINFO.BBS", ef)}},

        {"dangling-link-as-drop-display",
         {"/D"},
         {DanglingLink("DORINFO1.DEF")},
         2,
         kNoDrop,
         {DanglingLink("DORINFO1.DEF")}},
        {"dangling-link-as-drop-downgrade",
         {"/I"},
         {DanglingLink("DORINFO1.DEF")},
         2,
         kNoDrop,
         {DanglingLink("DORINFO1.DEF")}},
        // Nothing may be written through the link to where it points.
        {"dangling-link-as-save-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra3), DanglingLink("DORINFO1.$$$")},
         2,
         " ooops, couldn't create the DORINFO1.$$$ file!",
         {File("DORINFO1.DEF", ra3), DanglingLink("DORINFO1.$$$")}},
        {"dangling-link-as-save-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra1), DanglingLink("DORINFO1.$$$")},
         0,
         kNoSave,
         {File("DORINFO1.DEF", ra1), DanglingLink("DORINFO1.$$$")}},

        // A pipe, or a link to a device, where a file is opened: that open
        // fails at once instead of waiting for a writer.
        {"pipe-as-exitinfo-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3), Fifo("EXITINFO.BBS")},
         2,
         " ack - could not open EXITINFO.BBS file!",
         {File("DORINFO1.DEF", ra3), Fifo("EXITINFO.BBS")}},
        {"device-as-exitinfo-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3), Symlink("EXITINFO.BBS", "/dev/zero")},
         2,
         " ack - could not open EXITINFO.BBS file!",
         {File("DORINFO1.DEF", ra3), Symlink("EXITINFO.BBS", "/dev/zero")}},
        {"pipe-as-save-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra3), Fifo("DORINFO1.$$$")},
         2,
         " ooops, couldn't create the DORINFO1.$$$ file!",
         {File("DORINFO1.DEF", ra3), Fifo("DORINFO1.$$$")}},
        {"pipe-as-work-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3), Fifo("DORINFO1.$$R"), File("EXITINFO.BBS", ef)},
         2,
         " ooops, couldn't create the DORINFO1.$$R file!",
         {File("DORINFO1.DEF", ra3), Fifo("DORINFO1.$$R"), File("EXITINFO.BBS", ef)}},

        // Nothing is written through a link at the save or work file's name:
        // an old save file that is a link, or a second name, is only read
        // and its name taken away; a work file's name is the program's own.
        {"link-as-save-discard",
         {"/IO"},
         {File("DORINFO1.DEF", ra3), File("VICTIM.TXT", ra1),
          Symlink("DORINFO1.$$$", "VICTIM.TXT")},
         0,
         " changing DORINFO1.DEF from ANSI/AVATAR",
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra1)}},
        {"link-as-work-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3), File("EXITINFO.BBS", ef),
          Symlink("DORINFO1.$$R", "EXITINFO.BBS")},
         3,
         " changing DORINFO1.DEF to support Error Free",
         {File("DORINFO1.DEF", ra3R), File("EXITINFO.BBS", ef)}},
        {"hard-link-as-save-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra3), File("VICTIM.TXT", ra1),
          HardLink("DORINFO1.$$$", "VICTIM.TXT")},
         0,
         " changing DORINFO1.DEF from ANSI/AVATAR",
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra1), File("DORINFO1.$$$", ra3)}},
        // A save file is read only where it is the program's own: a link
        // under its name, to the original or not, is no save file. /O
        // leaves it alone as if there were none; /I with nothing to lower
        // takes the name away unread.
        {"link-as-save-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3),
          Symlink("DORINFO1.$$$", "VICTIM.TXT")},
         0,
         kNoSave,
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3),
          Symlink("DORINFO1.$$$", "VICTIM.TXT")}},
        {"hard-link-as-save-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3),
          HardLink("DORINFO1.$$$", "VICTIM.TXT")},
         0,
         kNoSave,
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3),
          HardLink("DORINFO1.$$$", "VICTIM.TXT")}},
        {"link-as-save-beside-own-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra0), File("DORINFO1.$$$", ra2), File("DORINFO2.DEF", ra1),
          File("VICTIM.TXT", ra3), Symlink("DORINFO2.$$$", "VICTIM.TXT")},
         3,
         " changing DORINFO1.DEF from ASCII/TTY",
         {File("DORINFO1.DEF", ra2), File("DORINFO2.DEF", ra1), File("VICTIM.TXT", ra3),
          Symlink("DORINFO2.$$$", "VICTIM.TXT")}},
        {"link-as-save-without-drop-restore",
         {"/O"},
         {File("VICTIM.TXT", ra3), Symlink("DORINFO1.$$$", "VICTIM.TXT")},
         0,
         kNoSave,
         {File("VICTIM.TXT", ra3), Symlink("DORINFO1.$$$", "VICTIM.TXT")}},
        {"link-as-save-second-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3),
          Symlink("DORINFO1.$$$", "VICTIM.TXT")},
         3,
         " current emulation is ANSI - no change needed",
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3)}},
        {"hard-link-as-save-second-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3),
          HardLink("DORINFO1.$$$", "VICTIM.TXT")},
         3,
         " current emulation is ANSI - no change needed",
         {File("DORINFO1.DEF", ra1), File("VICTIM.TXT", ra3)}},
        // The one second name a save file may have is the drop file itself:
        // an /I cut off before its rewrite leaves them so, and /O puts the
        // code back as it would.
        {"drop-file-as-save-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra3), HardLink("DORINFO1.$$$", "DORINFO1.DEF")},
         3,
         " changing DORINFO1.DEF from ANSI",
         {File("DORINFO1.DEF", ra3)}},
        // The drop file itself may be a link to the real one.
        {"link-as-drop-downgrade",
         {"/I"},
         {File("REAL.DEF", ra3), Symlink("DORINFO1.DEF", "REAL.DEF")},
         0,
         " changing DORINFO1.DEF from ANSI/AVATAR",
         {File("REAL.DEF", ra1), Symlink("DORINFO1.DEF", "REAL.DEF"), File("DORINFO1.$$$", ra3)}},

        {"unreadable-drop-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra3, 0200)},
         2,
         " ooops, couldn't open the DORINFO1.DEF file!",
         {File("DORINFO1.DEF", ra3)}},
        {"unreadable-drop-display",
         {"/D"},
         {File("DORINFO1.DEF", ra3, 0200)},
         2,
         " ooops, couldn't open the DORINFO1.DEF file!",
         {File("DORINFO1.DEF", ra3)}},
        {"unreadable-drop-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3, 0200), File("EXITINFO.BBS", ef)},
         2,
         " ooops, couldn't open the DORINFO1.DEF file!",
         {File("DORINFO1.DEF", ra3), File("EXITINFO.BBS", ef)}},
        {"unreadable-drop-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra1, 0200), File("DORINFO1.$$$", ra3)},
         2,
         " ooops, couldn't open the DORINFO1.DEF file!",
         {File("DORINFO1.DEF", ra1), File("DORINFO1.$$$", ra3)}},
        {"unreadable-save-restore",
         {"/O"},
         {File("DORINFO1.DEF", ra1), File("DORINFO1.$$$", ra3, 0200)},
         2,
         " ooops, couldn't open the DORINFO1.$$$ file!",
         {File("DORINFO1.DEF", ra1), File("DORINFO1.$$$", ra3)}},
        // An old save file that cannot be read back is of no use: it goes.
        {"unreadable-save-downgrade",
         {"/I"},
         {File("DORINFO1.DEF", ra3), File("DORINFO1.$$$", ra1, 0200)},
         0,
         " changing DORINFO1.DEF from ANSI/AVATAR",
         {File("DORINFO1.DEF", ra1), File("DORINFO1.$$$", ra3)}},
        {"unreadable-exitinfo-errorfree",
         {"/R"},
         {File("DORINFO1.DEF", ra3), File("EXITINFO.BBS", ef, 0200)},
         2,
         " ack - could not open EXITINFO.BBS file!",
         {File("DORINFO1.DEF", ra3), File("EXITINFO.BBS", ef)}},
    };
}

// GoogleTest names a failing case by this.
void PrintTo(const OddCase &c, std::ostream *out) {
    *out << c.name;
}

class OddFileTest : public testing::TestWithParam<OddCase> {};

TEST_P(OddFileTest, EndsInItsOwnReportLine) {
    const OddCase &c = GetParam();
    TempDir dir;
    // One level below the TempDir, because RunProgramIn puts result.bin and stdout.bin in the
    // TempDir itself and CompareEntries would report them as unexpected.
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    LayOut(c.before, work);
    TestHostSettings host;
    host.order = kListSorted;
    // A run that waits on a pipe ends the test instead of holding it.
    alarm(60);
    // A forked child inherits no pending alarm, so the 60 seconds run in this process, which sits
    // in waitpid meanwhile.
    RunResult result = RunProgramIn(c.args, host, work, dir.path());
    // Cancelled at once, or SIGALRM would strike during a later case.
    alarm(0);
    EXPECT_EQ(c.status, result.status);
    ReportText report = LastReportLine(result.screen);
    EXPECT_EQ(c.report, report.text.substr(0, std::string(c.report).size()));
    if (c.status == 2) {
        // 12 is the bright red of the PC text colours. LastReportLine has masked off the
        // background, so an attribute of 4Ch would count as 12 too.
        EXPECT_EQ(12, report.colour) << "a failure is reported in red";
    }
    std::string files = CompareEntries(c.after, work);
    EXPECT_TRUE(files.empty()) << files;
}

// CaseName gives names such as Made/OddFileTest.EndsInItsOwnReportLine/megabyte_line_downgrade,
// which a test filter can pick. GoogleTest calls OddCases while it registers the tests, so the
// fixtures are read before the first test body runs.
INSTANTIATE_TEST_SUITE_P(Made, OddFileTest, testing::ValuesIn(OddCases()), CaseName<OddCase>);

} // namespace

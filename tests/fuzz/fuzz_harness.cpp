// The fuzz harness: one input file becomes the arguments, the drop file, the
// save file, EXITINFO.BBS and a fault; the whole program runs on them on the
// test platform, and its exit hook judges what the run left behind.
//   emushift_fuzz INPUT          one run in this process (AFL's fork server)
//   emushift_fuzz DIR|FILE...    every input in a child of its own (replay)
// The input's layout is described in tests/fuzz/README.md.
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "frame/host.h"
#include "frame/options.h"
#include "frame/run.h"
#include "platform/hosted/screen_model.h"
#include "platform/os.h"
#include "platform/test/test_host.h"
#include "run_checks.h"
#include "scenario.h"

namespace {

// EXITINFO.BBS holds the error-free flag at this offset; the EF section
// gives the bytes from there on.
const size_t kErrorFreeOffset = 1971;

struct FuzzInput {
    std::vector<std::string> args;
    bool hasDrop = false, hasSave = false, hasExitInfo = false;
    std::string dropName = "DORINFO1.DEF";
    std::string saveName; // empty: the upper-case name of the drop file's save file
    std::string drop, save, exitInfo;
    unsigned faultSteps = 0;
    int faultCountdown = 0;
};

std::vector<std::string> SplitBlanks(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + ' ') {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

std::string Upper(std::string name) {
    for (char &c : name)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return name;
}

// A name the section may give: DORINFO?.ext (DEF, $$$) in any case, with a
// node character the program's search can match.
bool IsNodeFileName(const std::string &name, const char *ext) {
    std::string upper = Upper(name);
    unsigned char node = upper.size() == 12 ? (unsigned char)upper[7] : 0;
    return upper.size() == 12 && upper.compare(0, 7, "DORINFO") == 0 &&
           upper.compare(8, 4, ext) == 0 && node != 0 &&
           (isalnum(node) || strchr("_-$", node) != 0);
}

// The name the program gives a file of the drop file's own: its base, spelt
// as it is, with the extension; a letter in it takes the case of the name's
// first letter.
std::string OwnName(const std::string &dropName, const char *ext) {
    std::string name = dropName.substr(0, 9) + ext;
    if (dropName[0] >= 'a')
        for (size_t i = 9; i < name.size(); ++i)
            name[i] = (char)tolower((unsigned char)name[i]);
    return name;
}

void ApplySection(FuzzInput &in, const std::string &header, const std::string &body) {
    std::vector<std::string> words = SplitBlanks(header);
    if (words.empty()) return;
    const std::string &kind = words[0];
    if (kind == "DEF") {
        in.hasDrop = true;
        in.drop = body;
        if (words.size() > 1 && IsNodeFileName(words[1], ".DEF")) in.dropName = words[1];
    } else if (kind == "SAVE") {
        in.hasSave = true;
        in.save = body;
        if (words.size() > 1 && IsNodeFileName(words[1], ".$$$")) in.saveName = words[1];
    } else if (kind == "EF") {
        in.hasExitInfo = true;
        in.exitInfo = std::string(kErrorFreeOffset, '\0') + body;
    } else if (kind == "EXITINFO") {
        in.hasExitInfo = true;
        in.exitInfo = body;
    } else if (kind == "FAULT") {
        static const char *const kKinds[kFileSteps] = {
            "open", "read", "write", "close", "delete", "rename", "search", "commit", "swap"};
        std::vector<std::string> fault = SplitBlanks(body.substr(0, body.find('\n')));
        if (fault.size() != 2) return;
        in.faultSteps = 0;
        for (int i = 0; i < kFileSteps; ++i)
            if (fault[0] == kKinds[i] || fault[0] == "any") in.faultSteps |= 1u << i;
        in.faultCountdown = atoi(fault[1].c_str());
    }
}

// The first line holds the arguments; each further section starts with
// "#@NAME" at the start of a line and runs to the LF before the next one.
FuzzInput ParseInput(const std::string &bytes) {
    FuzzInput in;
    size_t lineEnd = bytes.find('\n');
    in.args = SplitBlanks(bytes.substr(0, lineEnd));
    if (in.args.size() > 16) in.args.resize(16);
    if (lineEnd == std::string::npos) return in;
    size_t at = lineEnd + 1;
    while (at < bytes.size() && bytes.compare(at, 2, "#@") == 0) {
        size_t headerEnd = bytes.find('\n', at);
        if (headerEnd == std::string::npos) headerEnd = bytes.size();
        size_t next = bytes.find("\n#@", headerEnd);
        size_t bodyStart = std::min(headerEnd + 1, bytes.size());
        // A header followed at once by the next one has an empty body.
        size_t bodyEnd = next == std::string::npos ? bytes.size() : std::max(next, bodyStart);
        ApplySection(in, bytes.substr(at + 2, headerEnd - at - 2),
                     bytes.substr(bodyStart, bodyEnd - bodyStart));
        at = next == std::string::npos ? bytes.size() : next + 1;
    }
    return in;
}

// ---- The run's state, kept for the exit hook --------------------------------

FuzzInput input;
std::string workDir;
std::map<std::string, std::string> before; // name as listed: bytes
unsigned faultArmed;                       // the fault's kinds, 0 without one
bool secondRun;                            // a clean run after a failed one

std::map<std::string, std::string> ListFiles() {
    std::map<std::string, std::string> files;
    if (DIR *dir = opendir(workDir.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            files[name] = ReadFileBytes(workDir + "/" + name);
        }
        closedir(dir);
    }
    return files;
}

void RemoveWorkDir() {
    if (DIR *dir = opendir(workDir.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((workDir + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(workDir.c_str());
}

ScreenCapture CaptureScreen() {
    ScreenCapture screen;
    screen.rows = Screen.rows;
    screen.cols = Screen.cols;
    screen.cursorRow = Screen.row;
    screen.cursorCol = Screen.col;
    for (int r = 0; r < Screen.rows; ++r)
        for (int c = 0; c < Screen.cols; ++c) {
            screen.chars.push_back(Screen.cells[r][c].ch);
            screen.attrs.push_back(Screen.cells[r][c].attr);
        }
    return screen;
}

[[noreturn]] void Violation(const char *what, int status) {
    ReportText report = LastReportLine(CaptureScreen());
    fprintf(stderr,
            "fuzz harness: %s (status %d, last report line \"%s\", work directory %s kept)\n", what,
            status, report.text.c_str(), workDir.c_str());
    abort();
}

// True when the text ends on a line end, so that the loops count one more,
// empty line after the data.
bool CountsEmptyLineAfter(const std::string &bytes) {
    std::vector<std::string> lines = Lines(bytes);
    return lines.empty() || lines.back().back() == '\n';
}

// The lines of a rewrite of bytes in which line number k (from 1) becomes
// replacement; the empty line after the data counts as well.
std::vector<std::string> Replaced(const std::string &bytes, size_t k,
                                  const std::string &replacement) {
    std::vector<std::string> lines = Lines(bytes);
    if (k <= lines.size())
        lines[k - 1] = replacement;
    else if (k == lines.size() + 1 && CountsEmptyLineAfter(bytes))
        lines.push_back(replacement);
    return lines;
}

// True when the line loops reach a line number k (from 1) in bytes: the
// empty line after the data counts as well.
bool HasLine(const std::string &bytes, size_t k) {
    size_t lines = Lines(bytes).size();
    return k <= lines || (k == lines + 1 && CountsEmptyLineAfter(bytes));
}

char LineStart(const std::string &bytes, size_t k) {
    std::vector<std::string> lines = Lines(bytes);
    return k <= lines.size() ? lines[k - 1][0] : 0;
}

// True when line 10 of bytes is its last line, has no line end and fits a
// piece: a line written in its place ends without one as well.
bool EndsWithoutLineEnd(const std::string &bytes) {
    std::vector<std::string> lines = Lines(bytes);
    return lines.size() == 10 && lines[9].back() != '\n' && lines[9].size() < 99;
}

// Line 10 as /I writes it in place of bytes's line 10: the lowered code.
std::string LoweredLineTen(char code, const std::string &bytes) {
    return std::string(1, code == '3' ? '1' : '0') + (EndsWithoutLineEnd(bytes) ? "" : "\n");
}

// The line /O writes for line 10 of drop: the first piece of the save
// file's line 10 as it is, with a line end added when it lacks one, unless
// it replaces a last line without one.
std::string SavedLineTen(const std::string &save, const std::string &drop) {
    std::vector<std::string> lines = Lines(save);
    std::string line = lines.size() >= 10 ? lines[9].substr(0, 99) : "";
    if (!line.empty() && line.back() != '\n' && !EndsWithoutLineEnd(drop)) line += '\n';
    return line;
}

// True when text mode would leave a byte of the drop file out of a rewrite:
// a CR that no LF follows, or anything after a Ctrl-Z but the file's last.
bool LeavesOut(const std::string &bytes) {
    bool lastCtrlZ = !bytes.empty() && bytes.back() == '\x1a';
    return CopyForm(bytes) != bytes.substr(0, bytes.size() - (lastCtrlZ ? 1 : 0));
}

// Line 5 as /R or /R- may leave it: unchanged, or with the marker put in or
// taken out as the switch says.
bool LineFiveAsAllowed(const std::string &was, const std::string &now, bool remove) {
    std::vector<std::string> a = Lines(was), b = Lines(now);
    std::string oldLine = a.size() >= 5 ? a[4] : "", newLine = b.size() >= 5 ? b[4] : "";
    if (a.size() >= 5) a.erase(a.begin() + 4);
    if (b.size() >= 5) b.erase(b.begin() + 4);
    if (a != b) return false;
    if (oldLine == newLine) return true;
    if (!remove) {
        size_t comma = oldLine.find(',');
        return comma != std::string::npos &&
               newLine == oldLine.substr(0, comma) + "-R" + oldLine.substr(comma);
    }
    size_t hyphen = oldLine.find('-');
    return hyphen != std::string::npos &&
           newLine == oldLine.substr(0, hyphen) + oldLine.substr(hyphen + 2);
}

void CheckRun(int status) {
    std::map<std::string, std::string> after = ListFiles();
    // Where names keep case, the drop file's own files are spelt as it is:
    // a save file of another spelling, like another node's, is not its own.
    std::string dropName = input.dropName;
    std::string saveName = OwnName(dropName, "$$$");
    std::string workName = OwnName(dropName, "$$R");
    std::string pendingName = OwnName(dropName, "$$C");
    auto fileOf = [&](const std::map<std::string, std::string> &files, const std::string &name,
                      std::string *bytes) {
        auto found = files.find(name);
        if (found == files.end()) return false;
        if (bytes) *bytes = found->second;
        return true;
    };

    if (status != 0 && status != 2 && status != 3 && status != 4 && status != 5)
        Violation("an exit status the program never gives", status);
    for (const auto &file : after)
        if (file.first != dropName && file.first != saveName && file.first != workName &&
            file.first != pendingName && before.count(file.first) == 0)
            Violation("a file the program has no business making", status);
    if (before.count("EXITINFO.BBS") != after.count("EXITINFO.BBS") ||
        (before.count("EXITINFO.BBS") && before["EXITINFO.BBS"] != after["EXITINFO.BBS"]))
        Violation("EXITINFO.BBS changed", status);
    for (const auto &file : before)
        if (file.first != dropName && file.first != saveName && file.first != workName &&
            file.first != pendingName &&
            (after.count(file.first) == 0 || after[file.first] != file.second))
            Violation("a file that is not the drop file's own changed", status);
    if (status == 5 && after != before) Violation("a usage run touched a file", status);
    if (status != 2 && after.count(workName) && !before.count(workName))
        Violation("the work file was left behind", status);
    if (status != 2 && after.count(pendingName) && !before.count(pendingName))
        Violation("the pending copy was left behind", status);

    const OptionFlagsRecord &f = OptionFlags;
    bool faultFired = faultArmed != 0 && TestHost.faultCountdown == 0;
    bool searchMayFail = faultFired && (faultArmed & (1u << kStepSearch)) != 0;
    // /I takes a drop file it cannot open to be written for one that may
    // not be written, and looks at it for reading alone: where line 10
    // needs no lowering, it ends with 3 as on any other drop file.
    std::string dropNow;
    char codeNow = fileOf(after, dropName, &dropNow) ? LineStart(dropNow, 10) : 0;
    bool onlyLookedAt = faultFired && FaultFailed.kind == kStepOpen &&
                        FaultFailed.mode == kFileUpdate && dropName == FaultFailed.name &&
                        f.downgrade == 'y' && status == 3 && codeNow != '3' && codeNow != '2';
    ReportText report = LastReportLine(CaptureScreen());
    if (faultFired && !searchMayFail && !onlyLookedAt && status != 2)
        Violation("a failed file step went unreported", status);
    if (status == 2) {
        unsigned kinds = FailureKinds(report.text);
        bool noLineTen = report.text.compare(0, 12, " ooops, the ") == 0 &&
                         report.text.find(" has no line 10") != std::string::npos;
        bool leftOut = report.text.compare(0, 12, " ooops, the ") == 0 &&
                       report.text.find(" holds a stray CR or Ctrl-Z") != std::string::npos;
        bool refused = noLineTen || leftOut ||
                       (report.text.compare(0, 12, " ooops, the ") == 0 &&
                        report.text.find(" holds no AVATAR code") != std::string::npos);
        if (!report.found || report.colour != 12 || (kinds == 0 && !refused))
            Violation("status 2 without one of the file-failure lines", status);
        // A run that failed for a reason of its own closes its files on the
        // way out, and a fault may fire there without a line of its own.
        bool ownReason =
            refused || ((kinds & (1u << kStepSearch)) != 0 && before.count(dropName) == 0) ||
            (report.text.compare(0, 7, " ack - ") == 0 && !before.count("EXITINFO.BBS"));
        if (faultFired && !searchMayFail && (kinds & faultArmed) == 0 && !ownReason)
            Violation("the failure line names another step than the one that failed", status);
        // /O refuses a drop file without a line 10, and keeps the save file.
        std::string drop0, save0, saveNow;
        if (noLineTen && (!fileOf(before, dropName, &drop0) || HasLine(drop0, 10) ||
                          !fileOf(before, saveName, &save0) || !fileOf(after, saveName, &saveNow) ||
                          saveNow != save0))
            Violation("refused a line 10 that is there, or let the save file go", status);
        // A rewrite is refused only where it would change more than its line.
        if (leftOut && (!fileOf(before, dropName, &drop0) || !LeavesOut(drop0)))
            Violation("refused a rewrite that leaves nothing out", status);
    }

    int changing = (f.restore == 'y') + (f.errorFree == 'y') + (f.downgrade == 'y');
    if (status == 5 || changing > 1 || searchMayFail) return;
    std::string drop0, saveNow;
    bool hadDrop = fileOf(before, dropName, &drop0);
    bool hasDrop = fileOf(after, dropName, 0);
    bool hasSave = fileOf(after, saveName, &saveNow);
    // A work file that a refused rewrite could not take back is unfinished,
    // and every run deletes it first: a run that changes nothing else
    // leaves the rest as it was.
    std::map<std::string, std::string> untouched = before;
    if (!after.count(workName)) untouched.erase(workName);
    if (changing == 0) {
        if (after != untouched) Violation("the display changed a file", status);
        return;
    }
    bool rewrote = (f.downgrade == 'y' && status == 0) || (f.downgrade != 'y' && status == 3);
    if (rewrote && LeavesOut(drop0))
        Violation("a rewrite left out bytes of lines it is not for", status);

    if (status == 2) {
        // Whatever failed, the drop file holds its text whole: a failed
        // rewrite was put back. A save or work file that could not be
        // removed after a rewrite still holds the text (after /O, the drop
        // file holds the restored one); a failed rename at
        // the end of /O leaves the restored text under the save file's name.
        if (!hadDrop) return;
        std::string save0, work;
        fileOf(before, saveName, &save0);
        bool whole = hasDrop && SameText(dropNow, drop0);
        bool deleteFailed = faultFired && (faultArmed & (1u << kStepDelete)) != 0;
        if (deleteFailed && ((hasSave && SameText(saveNow, drop0)) ||
                             (fileOf(after, workName, &work) && SameText(work, drop0))))
            whole = true;
        // A restore made whose save file could not be removed: the drop file
        // holds the restored text, and the save file is as it was.
        if (f.restore == 'y' && deleteFailed && hasDrop && hasSave && saveNow == save0 &&
            HasLine(drop0, 10) && Lines(dropNow) == Replaced(drop0, 10, SavedLineTen(save0, drop0)))
            whole = true;
        bool renameFailed = faultFired && (faultArmed & (1u << kStepRename)) != 0;
        if (f.restore == 'y' && renameFailed && !hasDrop && hasSave &&
            Lines(saveNow) == Replaced(drop0, 10, SavedLineTen(save0, drop0)))
            whole = true;
        if (!whole) Violation("the drop file does not hold its text after a failure", status);
        return;
    }

    if (f.downgrade == 'y') {
        if (status == 3) {
            if (!hasDrop || dropNow != drop0) Violation("nothing to lower, yet changed", status);
            // Only a save file that was there, holding this drop file's
            // original, may stay.
            std::string save0;
            char saved = fileOf(before, saveName, &save0) ? LineStart(save0, 10) : 0;
            bool original = (saved == '3' || saved == '2') && saveNow == save0 &&
                            Lines(drop0) == Replaced(save0, 10, LoweredLineTen(saved, save0));
            if (hasSave && !original) Violation("the unneeded save file was kept", status);
        } else {
            char code = LineStart(drop0, 10);
            if (code != '3' && code != '2') Violation("lowered a code that is not 3 or 2", status);
            if (!hasDrop || Lines(dropNow) != Replaced(drop0, 10, LoweredLineTen(code, drop0)))
                Violation("the lowered drop file is not the old one with line 10 lowered", status);
            bool keep = f.discardSaveFile != 'y';
            if (keep != hasSave || (keep && saveNow != drop0))
                Violation("the save file is not the drop file as it was", status);
        }
    } else if (f.restore == 'y') {
        std::string save0;
        bool hadSave = fileOf(before, saveName, &save0);
        if (status == 0) {
            if (hadSave || after != untouched) Violation("no save file, yet changed", status);
        } else {
            char code = LineStart(save0, 10);
            if (!hadSave || hasSave || (code != '3' && code != '2'))
                Violation("restored without a save file holding a code", status);
            if (!HasLine(drop0, 10))
                Violation("restored into a drop file without a line 10: the code is lost", status);
            if (!hasDrop || Lines(dropNow) != Replaced(drop0, 10, SavedLineTen(save0, drop0)))
                Violation("the restored drop file is not the old one with the saved line 10",
                          status);
        }
    } else if (f.errorFree == 'y') {
        if (status == 0 && after != untouched) Violation("not error-free, yet changed", status);
        if (status == 3 &&
            (!hasDrop || !LineFiveAsAllowed(drop0, dropNow, f.errorFreeRemove == 'y')))
            Violation("line 5 is not as the marker rules allow, or another line changed", status);
    }
}

void ExitHook(int status) {
    if (secondRun) {
        auto found = before.find(input.dropName);
        if (found != before.end() && !KeepsText(ListFiles(), found->first, found->second))
            Violation("a run after a failed one lost the drop file's text", status);
    }
    CheckRun(status);
    _exit(status);
}

// Runs the program on the files in workDir in a child process, in the
// state a fresh process has, and returns its exit status; a breach the
// child found aborts this process too.
int RunChild(const std::vector<std::string> &args, unsigned faultSteps, int faultCountdown) {
    fflush(stdout);
    fflush(stderr);
    before = ListFiles();
    pid_t child = fork();
    if (child < 0) _exit(122);
    if (child > 0) {
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        if (!WIFEXITED(wstatus)) abort();
        return WEXITSTATUS(wstatus);
    }
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, 1) < 0 || chdir(workDir.c_str()) != 0) _exit(121);
    close(devNull);

    TestHostSettings host;
    host.order = kListSorted;
    host.faultSteps = faultSteps;
    host.faultCountdown = faultSteps != 0 && faultCountdown > 0 ? faultCountdown : 0;
    faultArmed = host.faultCountdown > 0 ? faultSteps : 0;
    host.exitHook = ExitHook;
    TestHost = host;
    ScreenReset(host.rows, host.cols);
    std::vector<std::string> words = args;
    std::vector<char *> argv;
    argv.push_back((char *)"EMUSHIFT");
    for (std::string &arg : words)
        argv.push_back(&arg[0]);
    argv.push_back(0);
    CaptureDosVersion();
    RunProgram((int)argv.size() - 1, argv.data());
}

// Puts files back into workDir as they are listed.
void RestoreFiles(const std::map<std::string, std::string> &files) {
    RemoveWorkDir();
    mkdir(workDir.c_str(), 0700);
    for (const auto &file : files)
        WriteFileBytes(workDir + "/" + file.first, file.second);
}

[[noreturn]] void RunOne(const std::string &path) {
    input = ParseInput(ReadFileBytes(path));
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/emushift-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == 0) {
        perror("mkdtemp");
        _exit(120);
    }
    workDir = buffer.data();
    std::string dropName = input.dropName;
    if (input.hasDrop) WriteFileBytes(workDir + "/" + dropName, input.drop);
    if (input.hasSave) {
        std::string saveName = input.saveName;
        if (saveName.empty()) saveName = Upper(dropName).substr(0, 9) + "$$$";
        WriteFileBytes(workDir + "/" + saveName, input.save);
    }
    if (input.hasExitInfo) WriteFileBytes(workDir + "/EXITINFO.BBS", input.exitInfo);

    // After a failed run, each switch in turn must keep the drop file's text.
    if (RunChild(input.args, input.faultSteps, input.faultCountdown) == 2 && input.hasDrop) {
        std::map<std::string, std::string> failed = ListFiles();
        secondRun = true;
        for (const char *arg : {"/I", "/IO", "/O", "/R", "/R-", "/D"}) {
            RestoreFiles(failed);
            RunChild({arg}, 0, 0);
        }
    }
    RemoveWorkDir();
    _exit(0);
}

void CollectInputs(const std::string &path, std::vector<std::string> &inputs) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        fprintf(stderr, "fuzz harness: no such input %s\n", path.c_str());
        exit(2);
    }
    if (!S_ISDIR(st.st_mode)) {
        inputs.push_back(path);
        return;
    }
    std::vector<std::string> names;
    if (DIR *dir = opendir(path.c_str())) {
        while (struct dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.' && strncmp(entry->d_name, "README", 6) != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        inputs.push_back(path + "/" + name);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s INPUT | DIR|FILE...\n", argv[0]);
        return 2;
    }
    struct stat st;
    if (argc == 2 && stat(argv[1], &st) == 0 && S_ISREG(st.st_mode)) RunOne(argv[1]);
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
        CollectInputs(argv[i], inputs);
    int failed = 0;
    for (const std::string &path : inputs) {
        fflush(stdout);
        fflush(stderr);
        pid_t child = fork();
        if (child == 0) RunOne(path);
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
            fprintf(stderr, "FAILED %s (%s %d)\n", path.c_str(),
                    WIFEXITED(wstatus) ? "exit" : "signal",
                    WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus));
            ++failed;
        }
    }
    printf("%zu inputs replayed, %d failed\n", inputs.size(), failed);
    return failed == 0 && !inputs.empty() ? 0 : 1;
}

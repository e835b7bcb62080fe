// Reading the scenario table and its fixtures, comparing files left behind,
// the reviewable text form of a screen that the golden files hold, and the
// output of the shell commands the runners start.
#include "scenario.h"

#include <ctype.h>
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/hosted/cp437.h"

// Turns the rows of a text table into Scenario values, lays a row's files out in a directory, and
// checks what a run leaves on disk and on the screen. LoadScenarios splits rows with Words,
// FileList and Unescape; fixtures stay names until LayOutFiles or CompareFiles has FixtureBytes
// load them. A case goes through LayOutFiles, ApplyPermissions, the run, then CompareFiles, which
// expects the times that LaidOutTime gave. FormatScreen makes the text that CompareGolden holds
// against a stored file. Both comparers return a description, empty on agreement, while a bad
// table or a missing fixture aborts the process.
std::string TestDataDir() {
    return EMUSHIFT_TEST_DATA;
}

// A key the row does not set and a key set to the fallback's text look the same here; SetsNoneOf
// asks host.count instead where that matters.
std::string Scenario::Setting(const std::string &key, const std::string &fallback) const {
    auto found = host.find(key);
    return found == host.end() ? fallback : found->second;
}

// True when the case sets none of keys and lists the directory as DOS sorts it.
static bool SetsNoneOf(const Scenario &s, const std::vector<const char *> &keys) {
    // The key's presence counts, not its value: a row that spells out a default is turned away as
    // well.
    for (const char *key : keys)
        if (s.host.count(key)) return false;
    return s.Setting("order", "sorted") == "sorted";
}

// swap is not in this list, so swap=yes and swap=no both pass.
bool Scenario::RunsOnDos() const {
    return SetsNoneOf(*this, {"dv", "w4680", "w1600", "fault", "readonly", "only", "graphics",
                              "older", "diskkeeps"});
}

// Unlike RunsOnDos, readonly is allowed here, but swap=yes is refused; swap=no or no swap setting
// passes.
bool Scenario::RunsOnRealDos() const {
    return SetsNoneOf(*this, {"dv", "w4680", "w1600", "fault", "only", "graphics", "older",
                              "diskkeeps"}) &&
           Setting("swap") != "yes";
}

bool Scenario::RunsOnWindows() const {
    // Windows swaps a new text in: a case where the host cannot (DOS) is not
    // Windows's when its outcome depends on it.
    return SetsNoneOf(*this,
                      {"dv", "w4680", "w1600", "fault", "dos", "only", "graphics", "diskkeeps"}) &&
           !(Setting("swap") == "no" && !Setting("readonly").empty());
}

// A carriage return is cut only at the end, so a table saved with CR LF line ends reads the same
// as one with LF alone.
static std::string Trim(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

static std::vector<std::string> Words(const std::string &text, char separator = ' ') {
    std::vector<std::string> words;
    std::string word;
    std::istringstream in(text);
    while (std::getline(in, word, separator)) {
        word = Trim(word);
        // Dropping empty pieces lets columns be padded: "a  b" splits into "a", "" and "b", and
        // gives two words.
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

[[noreturn]] static void Malformed(int line, const std::string &why) {
    fprintf(stderr, "cases.txt:%d: %s\n", line, why.c_str());
    abort();
}

static std::string Unescape(const std::string &quoted, int line) {
    if (quoted == "-") return "";
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        Malformed(line, "stdout must be \"...\" or -");
    std::string bytes;
    // Starts behind the opening quote and stops before the closing one.
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c != '\\') {
            bytes += c;
            continue;
        }
        char e = quoted[++i];
        switch (e) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 'a': bytes += '\a'; break;
        // Takes two hex digits, unlike C, where \x runs on as far as digits follow. So \x1BA is
        // the byte 1B and then the letter A, which matches the two digits Escape writes. i moves
        // over both digits here and the loop steps past the second.
        case 'x':
            bytes += (char)strtol(quoted.substr(i + 1, 2).c_str(), 0, 16);
            i += 2;
            break;
        // An escaped backslash or quote stands for itself, which undoes what Escape does to them.
        default: bytes += e; break;
        }
    }
    return bytes;
}

static std::vector<std::pair<std::string, std::string>> FileList(const std::string &field,
                                                                 int line) {
    std::vector<std::pair<std::string, std::string>> files;
    if (field == "-") return files;
    for (const std::string &word : Words(field)) {
        // Splits at the first '=', so a fixture's name may hold another one but a file's name may
        // not.
        size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) Malformed(line, "file must be NAME=fixture");
        files.push_back({word.substr(0, eq), word.substr(eq + 1)});
    }
    return files;
}

std::vector<Scenario> LoadScenarios() {
    std::ifstream in(TestDataDir() + "/scenarios/cases.txt");
    if (!in) Malformed(0, "cannot read the table");
    std::vector<Scenario> cases;
    std::set<std::string> names;
    std::string text;
    // Counts comment and blank lines too, so the number in a message is the one an editor shows.
    for (int line = 1; std::getline(in, text); ++line) {
        text = Trim(text);
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        std::string field;
        std::istringstream row(text);
        while (std::getline(row, field, '|'))
            fields.push_back(Trim(field));
        // A '|' inside the stdout text would split it into an eighth field, so it has to be
        // written \x7C. A row ending in a bare '|' yields six fields, because getline gives
        // nothing after the last separator; hence the "-" for an empty field.
        if (fields.size() != 7) Malformed(line, "a row has 7 fields");
        Scenario s;
        s.lineNumber = line;
        s.status = atoi(fields[0].c_str());
        s.name = fields[1];
        // Names must be unique: FindScenario stops at the first match, and GoldenScreenPath makes
        // the file name from the name alone.
        if (!names.insert(s.name).second) Malformed(line, "duplicate name " + s.name);
        if (fields[2] != "-") s.args = Words(fields[2]);
        if (fields[3] != "-")
            for (const std::string &setting : Words(fields[3], ',')) {
                size_t eq = setting.find('=');
                if (eq == std::string::npos) Malformed(line, "setting must be key=value");
                // A key given twice in one row keeps its last value.
                s.host[setting.substr(0, eq)] = setting.substr(eq + 1);
            }
        s.before = FileList(fields[4], line);
        s.after = FileList(fields[5], line);
        s.stdoutBytes = Unescape(fields[6], line);
        cases.push_back(s);
    }
    return cases;
}

std::string UsageLog(const std::string &lineEnd) {
    static const char *const kLines[] = {
        "RemoteAccess 1.xx/2.xx DORINFO1.DEF AVATAR Door Compatibility Convertor",
        "usage: EMUSHIFT [/I|/O|/IO|/R|/R-|/D|/?]",
        "         EMUSHIFT /I   check DORINFO1.DEF file for AVATAR - ANSI/AVATAR codes.",
        "                       if ANSI/AVATAR is in effect, change to ANSI only.",
        "                       if AVATAR is in effect, change to ASCII/TTY only.",
        "                       if ASCII/TTY or ANSI - no change to DORINFO1.DEF.",
        "         EMUSHIFT /O   restore DORINFO1.DEF to original AVATAR or ANSI/AVATAR.",
        "         EMUSHIFT /IO  change DORINFO1.DEF but do not create tempfile for /O.",
        "         EMUSHIFT /R   add -R to DORINFO1.DEF for error-free connections only.",
        "         EMUSHIFT /R-  remove -R from DORINFO1.DEF for error-free connects.",
        "         EMUSHIFT /D   display contents of DORINFO1.DEF file.",
    };
    std::string log;
    for (const char *line : kLines)
        log += line + lineEnd;
    return log;
}

// Binary mode keeps CR LF and 1A bytes as they are. A file that cannot be opened gives "", just
// like an empty one, so FixtureBytes and CompareGolden call stat first.
std::string ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is closed on return, so LayOutFiles can set the file's time afterwards without a late
// flush changing it.
void WriteFileBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reads the whole table again on each call, and so aborts on a malformed row even if it is not the
// one asked for.
Scenario FindScenario(const std::string &name) {
    for (const Scenario &s : LoadScenarios())
        if (s.name == name) return s;
    return Scenario();
}

// CRC-32 of zip and PNG, a bit at a time.
static uint32_t Crc32(const std::string &bytes, size_t from, size_t to) {
    uint32_t crc = 0xFFFFFFFFu;
    // The second bound lets a caller pass a full block's end for a short last block. An empty
    // range returns 0, since the start value is inverted back.
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        // Without the cast a byte from 80 up could be sign-extended and flip the upper 24 bits as
        // well.
        crc ^= (unsigned char)bytes[i];
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // goes in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lowest byte first whatever the host's byte order: 512 is written as 00 02 00 00.
static void AppendWord(std::string *to, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        to->push_back((char)(word >> (8 * i)));
}

// The record is one CRC for each 512-byte block of the old text, two CRCs for the block the new
// end cuts, both sizes and a four-byte mark. With 1300 old and 700 new bytes: three block CRCs,
// then CRCs of bytes 512-699 and 700-1023, so 12 + 8 + 8 + 4 = 32 bytes follow the new text. The
// last 20 bytes have a fixed layout, so the sizes can be found from the end.
std::string PendingBytes(const std::string &newText, const std::string &oldText) {
    const size_t kBlock = 512;
    std::string pending = newText;
    for (size_t from = 0; from < oldText.size(); from += kBlock)
        AppendWord(&pending, Crc32(oldText, from, from + kBlock));
    size_t cutFrom = newText.size() / kBlock * kBlock;
    size_t tailEnd = std::min(oldText.size(), cutFrom + kBlock);
    // Only a shorter new text that ends inside a block cuts one. At a multiple of 512 the end
    // falls between two blocks that have their own CRCs, and both words are then 0.
    bool cut = newText.size() < oldText.size() && newText.size() % kBlock != 0;
    AppendWord(&pending, cut ? Crc32(oldText, cutFrom, newText.size()) : Crc32(oldText, 0, 0));
    AppendWord(&pending, cut ? Crc32(oldText, newText.size(), tailEnd) : Crc32(oldText, 0, 0));
    AppendWord(&pending, (uint32_t)oldText.size());
    AppendWord(&pending, (uint32_t)newText.size());
    pending += "EMU\x1A";
    return pending;
}

// Splits at the first '@' and calls itself for both halves, so A@B@C is A pending over the pending
// copy B@C.
std::string FixtureBytes(const std::string &fixture) {
    size_t at = fixture.find('@');
    if (at != std::string::npos)
        return PendingBytes(FixtureBytes(fixture.substr(0, at)),
                            FixtureBytes(fixture.substr(at + 1)));
    std::string path = TestDataDir() + "/fixtures/" + fixture;
    struct stat st;
    // Without this check a mistyped fixture name would read as an empty file and could agree with
    // an empty result.
    if (stat(path.c_str(), &st) != 0) {
        fprintf(stderr, "missing fixture %s\n", path.c_str());
        abort();
    }
    return ReadFileBytes(path);
}

// Every file laid out bears this time (2024-06-01 12:00:00 UTC, an even
// second for DOS's two-second steps), the file older=NAME names an hour less.
static const time_t kLaidOutTime = 1717243200;

// The name must be spelt as in the row's "before" list. With older unset the setting is "", which
// matches no listed file, because FileList refuses an empty name.
time_t LaidOutTime(const Scenario &scenario, const std::string &name) {
    return scenario.Setting("older") == name ? kLaidOutTime - 3600 : kLaidOutTime;
}

void LayOutFiles(const Scenario &scenario, const std::string &dir) {
    for (const auto &file : scenario.before) {
        std::string path = dir + "/" + file.first;
        WriteFileBytes(path, FixtureBytes(file.second));
        // Set after the write, which would otherwise leave the current time on the file.
        struct utimbuf times = {LaidOutTime(scenario, file.first),
                                LaidOutTime(scenario, file.first)};
        utime(path.c_str(), &times);
    }
}

// Digits and punctuation are not small letters, so a name like "1.$$$" is matched regardless of
// case.
static bool HasLowerCase(const std::string &name) {
    return std::any_of(name.begin(), name.end(), ::islower);
}

// Needs at least one character before the ending: "A.DEF" counts, ".DEF" alone does not.
bool IsDropFileName(const std::string &name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".DEF") == 0;
}

// Goes after LayOutFiles, which has to open the same file for writing.
void ApplyPermissions(const Scenario &scenario, const std::string &dir) {
    std::string name = scenario.Setting("readonly");
    if (!name.empty()) chmod((dir + "/" + name).c_str(), 0444);
}

std::string CompareFiles(const Scenario &scenario, const std::string &dir,
                         const std::vector<std::string> &ignore, bool checkTimes) {
    // Starts with every name found and loses each one that "after" accounts for; what remains at
    // the end is unexpected. Being sorted, it reports in the same order whatever order readdir
    // gives.
    std::set<std::string> left; // the names as the directory holds them
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string upper = name;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            // Compared in capitals, so the entries of ignore must be written in capitals.
            if (std::find(ignore.begin(), ignore.end(), upper) != ignore.end()) continue;
            left.insert(name);
        }
        closedir(d);
    }
    std::string problems;
    for (const auto &file : scenario.after) {
        // A name written with small letters must be left spelt exactly so;
        // one in capitals matches however the host spelt it.
        auto found = left.find(file.first);
        if (found == left.end() && !HasLowerCase(file.first))
            found = std::find_if(left.begin(), left.end(), [&](const std::string &name) {
                return strcasecmp(name.c_str(), file.first.c_str()) == 0;
            });
        if (found == left.end()) {
            problems += "missing " + file.first + "\n";
            continue;
        }
        // Uses the spelling found on disk, since the table's may not open on a case-sensitive
        // host.
        std::string path = dir + "/" + *found;
        std::string want = FixtureBytes(file.second);
        std::string have = ReadFileBytes(path);
        if (want != have)
            problems += file.first + " differs from " + file.second + ":\n  want \"" +
                        Escape(want) + "\"\n  have \"" + Escape(have) + "\"\n";
        // A drop file keeps the date and time it had, rewritten or not.
        bool wasThere = std::any_of(
            scenario.before.begin(), scenario.before.end(),
            [&](const std::pair<std::string, std::string> &b) { return b.first == file.first; });
        struct stat st;
        // stat comes before the time check in this chain because it fills st. A file the run
        // itself created has no laid-out time to keep, so wasThere leaves it out.
        if (checkTimes && wasThere && IsDropFileName(file.first) && stat(path.c_str(), &st) == 0 &&
            st.st_mtime != LaidOutTime(scenario, file.first))
            problems += file.first + " lost its time: want " +
                        std::to_string((long long)LaidOutTime(scenario, file.first)) + ", have " +
                        std::to_string((long long)st.st_mtime) + "\n";
        // Taken out so that one file on disk cannot satisfy two entries of "after".
        left.erase(found);
    }
    for (const std::string &extra : left)
        problems += "unexpected file " + extra + "\n";
    return problems;
}

std::string Escape(const std::string &bytes) {
    std::string text;
    char hex[8];
    // Read as unsigned, so a byte such as 9B prints as \x9B and is not widened to FFFFFF9B.
    for (unsigned char c : bytes) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\a')
            text += "\\a";
        else if (c == '\\' || c == '"')
            text += std::string("\\") + (char)c;
        else if (c < 0x20 || c >= 0x7F) {
            snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else
            text += (char)c;
    }
    return text;
}

std::string FormatScreen(const ScreenCapture &screen) {
    // A run that died before its exit left no cells to show.
    if (screen.chars.size() < (size_t)(screen.rows * screen.cols) ||
        screen.attrs.size() < screen.chars.size())
        return "no screen was captured\n";
    std::ostringstream out;
    out << "cursor " << screen.cursorRow << " " << screen.cursorCol << "\n";
    // One value for the whole screen: the last cell, in reading order, whose upper four attribute
    // bits are not 0 sets it.
    int background = 0;
    for (int r = 0; r < screen.rows; ++r) {
        int used = 0;
        for (int c = 0; c < screen.cols; ++c) {
            size_t i = (size_t)(r * screen.cols + c);
            // A blank in another attribute still counts as used: a row of 80 blanks in 1F is kept
            // at full width, while blanks in 07 at the end are cut.
            if (screen.chars[i] != ' ' || screen.attrs[i] != 0x07) used = c + 1;
            if ((screen.attrs[i] >> 4) != 0) background = screen.attrs[i] >> 4;
        }
        // Skipped rows leave a gap in the numbers, so the rows that follow still show their true
        // place.
        if (used == 0) continue;
        std::string text, attrs;
        for (int c = 0; c < used; ++c) {
            size_t i = (size_t)(r * screen.cols + c);
            char glyph[3];
            // The returned length says how many bytes to take, so glyph needs no ending zero. One
            // cell can become several bytes, so the row and attr lines match up by character, not
            // by byte.
            text.append(glyph, (size_t)Cp437ToUtf8(screen.chars[i], glyph));
            // The low four bits pick the digit: attribute 1E gives 'E', and its 1 goes to the
            // background line.
            attrs += "0123456789ABCDEF"[screen.attrs[i] & 0x0F];
        }
        char label[16];
        snprintf(label, sizeof label, "%02d", r);
        out << "row  " << label << " |" << text << "|\n";
        out << "attr " << label << " |" << attrs << "|\n";
    }
    if (background != 0) out << "background " << background << "\n";
    return out.str();
}

std::string GoldenScreenPath(const Scenario &scenario) {
    return TestDataDir() + "/scenarios/screens/" + scenario.name + ".txt";
}

std::string CompareGolden(const std::string &path, const std::string &text) {
    const char *update = getenv("EMUSHIFT_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the golden file; the comparison then reports agreement
    // without having compared.
    if (update != 0 && std::string(update) == "1") {
        WriteFileBytes(path, text);
        return "";
    }
    struct stat st;
    // Tells a case with no golden file from one whose file is empty, and shows the captured text
    // so it can be judged before it is stored.
    if (stat(path.c_str(), &st) != 0)
        return "no golden file " + path + " (run with EMUSHIFT_UPDATE_GOLDEN=1 to make it)\n" +
               text;
    std::string want = ReadFileBytes(path);
    if (want == text) return "";
    return "screen differs from " + path + "\n--- want\n" + want + "--- have\n" + text;
}

// Only standard output is collected; standard error goes where the caller's own goes.
std::string CommandOutput(const std::string &command, int *status) {
    std::string out;
    int result = -1;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char block[4096];
        size_t got;
        // Appends by count, so zero bytes in the output survive. Reading to the end before pclose
        // keeps the command from writing to a closed pipe.
        while ((got = fread(block, 1, sizeof block, pipe)) > 0)
            out.append(block, got);
        // This is a wait status, not the plain exit code: on Linux an exit with 3 arrives as
        // 0x300, to be taken apart with WEXITSTATUS.
        result = pclose(pipe);
    }
    if (status != nullptr) *status = result;
    return out;
}

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as Scenario;
// otherwise a failing case is shown as raw bytes.
void PrintTo(const Scenario &scenario, std::ostream *out) {
    *out << scenario.name << " (cases.txt line " << scenario.lineNumber << ")";
}

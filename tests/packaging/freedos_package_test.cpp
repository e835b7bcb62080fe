// The FreeDOS package EMUSHIFT.ZIP as FDINST and FDNPKG take it: its members
// are the package's files under FreeDOS's directories, every name is one they
// accept (8.3, stored or deflated), the LSM describes this release, the
// texts are DOS texts, BIN\EMUSHIFT.COM is the program the build made (the
// 8086 one when Open Watcom built it), SOURCES.ZIP is HEAD's tree, and the
// unpacked BIN\EMUSHIFT.COM shows the usage screen in DOSBox.
#include <gtest/gtest.h>

#include <ctype.h>

#include <filesystem>
#include <map>
#include <set>

#include "batch_cases.h"
#include "dos_package.h"
#include "dosbox_runner.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

const std::string kLsm = "APPINFO/EMUSHIFT.LSM";

// The package unpacked once for every test, in a scratch directory that goes
// away when the test program ends (EMUSHIFT_KEEP_DOSBOX=1 keeps it); "" when
// unzip fails.
const std::string &Unpacked() {
    static ScratchDir scratch("emushift-freedos", "EMUSHIFT_KEEP_DOSBOX");
    static const std::string dir =
        Unzip(EMUSHIFT_FREEDOS_ZIP, scratch.path()) ? scratch.path() : std::string();
    return dir;
}

// FDNPKG's rule for a member's name (its validfilename): every element of the
// path a name of at most 8 characters and an extension of at most 3, of
// letters, digits and !#$%&'()-@^_`{}~. The package keeps to capitals.
std::string NameProblem(const std::string &member) {
    size_t start = 0;
    while (start <= member.size()) {
        size_t end = member.find('/', start);
        if (end == std::string::npos) end = member.size();
        std::string element = member.substr(start, end - start);
        size_t dot = element.find('.');
        std::string base = element.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : element.substr(dot + 1);
        if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
            return "\"" + element + "\" is no 8.3 name";
        for (char c : base + ext)
            if (!(isupper((unsigned char)c) || isdigit((unsigned char)c) ||
                  std::string("!#$%&'()-@^_`{}~").find(c) != std::string::npos))
                return "\"" + element + "\" holds '" + std::string(1, c) + "'";
        start = end + 1;
    }
    return "";
}

// The LSM's fields, by name, as FreeDOS reads them: "Begin3", then one
// "Name: value" a line, then "End". Fills *problems with what is amiss.
std::map<std::string, std::string> LsmFields(const std::string &text, std::string *problems) {
    std::map<std::string, std::string> fields;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    if (lines.empty() || lines.front() != "Begin3") *problems += "the first line is not Begin3\n";
    if (lines.empty() || lines.back() != "End") *problems += "the last line is not End\n";
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string &line = lines[i];
        size_t colon = line.find(": ");
        if (colon == std::string::npos || colon == 0 || isspace((unsigned char)line[0])) {
            *problems += "line " + std::to_string(i + 1) + " is no field: " + line + "\n";
            continue;
        }
        std::string name = line.substr(0, colon);
        size_t value = line.find_first_not_of(' ', colon + 1);
        if (fields.count(name)) *problems += "the field " + name + " comes twice\n";
        fields[name] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

TEST(FreedosPackage, HoldsThePackageFiles) {
    std::set<std::string> want = {kLsm,
                                  "BIN/EMUSHIFT.COM",
                                  "DOC/EMUSHIFT/EMUSHIFT.DOC",
                                  "DOC/EMUSHIFT/LICENSE.TXT",
                                  "DOC/EMUSHIFT/README.TXT",
                                  "SOURCE/EMUSHIFT/SOURCES.ZIP"};
    EXPECT_EQ(want, ZipMembers(EMUSHIFT_FREEDOS_ZIP, true));
}

// What FDNPKG checks before it installs anything: the names, the methods
// (stored or deflated; it also knows LZMA, which most DOS machines have no
// memory for), no encryption.
TEST(FreedosPackage, MembersAreWhatFdnpkgInstalls) {
    for (const std::string &member : ZipMembers(EMUSHIFT_FREEDOS_ZIP, true))
        EXPECT_EQ("", NameProblem(member)) << member;
    std::string list = CommandOutput("zipinfo '" EMUSHIFT_FREEDOS_ZIP "' 2>&1");
    size_t at = 0, files = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        // -rw----     2.0 fat      513 t- defX 26-Dec-20 12:00 APPINFO/EMUSHIFT.LSM
        char mode[16], version[16], host[16], kind[8], method[8];
        unsigned long size;
        if (line.empty() || line[0] != '-' ||
            sscanf(line.c_str(), "%15s %15s %15s %lu %7s %7s", mode, version, host, &size, kind,
                   method) != 6)
            continue;
        ++files;
        EXPECT_TRUE(std::string(method) == "stor" || std::string(method, 3) == "def") << line;
        EXPECT_TRUE(islower((unsigned char)kind[0])) << "encrypted: " << line;
        EXPECT_EQ("fat", std::string(host)) << "made without zip -k: " << line;
    }
    EXPECT_EQ(6u, files) << list;
}

TEST(FreedosPackage, LsmDescribesThisRelease) {
    ASSERT_FALSE(Unpacked().empty()) << "unzip failed on " EMUSHIFT_FREEDOS_ZIP;
    std::string problems;
    std::map<std::string, std::string> fields =
        LsmFields(ReadFileBytes(Unpacked() + "/" + kLsm), &problems);
    EXPECT_EQ("", problems);
    EXPECT_EQ("EMUSHIFT", fields["Title"]);
    EXPECT_EQ(EMUSHIFT_VERSION, fields["Version"]);
    EXPECT_EQ(EMUSHIFT_RELEASE_DATE, fields["Entered-date"]);
    EXPECT_EQ("MIT", fields["Copying-policy"]);
    EXPECT_NE(std::string::npos, fields["Platforms"].find("DOS")) << fields["Platforms"];
    // The program in BIN is named, as the build made it.
    std::string build = EMUSHIFT_FREEDOS_8086 ? "8086 build" : "80386 build";
    EXPECT_EQ(0u, fields["Summary"].find(build)) << fields["Summary"];
    for (const char *name : {"Description", "Keywords", "Author", "Maintained-by", "Primary-site"})
        EXPECT_FALSE(fields[name].empty()) << name << " is empty or missing";
    std::set<std::string> known = {"Title",        "Version",   "Entered-date",  "Description",
                                   "Summary",      "Keywords",  "Author",        "Maintained-by",
                                   "Primary-site", "Platforms", "Copying-policy"};
    for (const auto &field : fields)
        EXPECT_TRUE(known.count(field.first)) << "an unknown field: " << field.first;
}

struct DosText {
    std::string member;
    std::string source; // the UTF-8 text it is made from
    bool asciiOnly;
};

// CR LF, code page 437, at most 79 columns, and each the text the build
// configured.
TEST(FreedosPackage, TextsAreDosTexts) {
    ASSERT_FALSE(Unpacked().empty());
    const DosText texts[] = {
        {kLsm, EMUSHIFT_FREEDOS_TEXTS "/EMUSHIFT.LSM", true},
        {"DOC/EMUSHIFT/README.TXT", EMUSHIFT_FREEDOS_TEXTS "/README.TXT", true},
        {"DOC/EMUSHIFT/EMUSHIFT.DOC", EMUSHIFT_DOS_TEXTS "/EMUSHIFT.DOC", false},
        {"DOC/EMUSHIFT/LICENSE.TXT", EMUSHIFT_LICENSE, true},
    };
    for (const DosText &text : texts) {
        SCOPED_TRACE(text.member);
        EXPECT_EQ("", DosTextProblems(ReadFileBytes(Unpacked() + "/" + text.member),
                                      ReadFileBytes(text.source), 79, 100000, text.asciiOnly));
    }
}

TEST(FreedosPackage, ProgramIsTheBuiltOne) {
    ASSERT_FALSE(Unpacked().empty());
    std::string program = ReadFileBytes(Unpacked() + "/BIN/EMUSHIFT.COM");
    EXPECT_FALSE(program.empty());
    EXPECT_TRUE(program == ReadFileBytes(EMUSHIFT_FREEDOS_COM))
        << "BIN/EMUSHIFT.COM is not " EMUSHIFT_FREEDOS_COM;
}

// SOURCES.ZIP is git archive of HEAD: the files git tracks there, no more.
TEST(FreedosPackage, SourcesAreTheTreeOfHead) {
    ASSERT_FALSE(Unpacked().empty());
    const std::string sources = Unpacked() + "/SOURCE/EMUSHIFT/SOURCES.ZIP";
    std::set<std::string> tracked;
    int status = -1;
    std::string list =
        CommandOutput("git -C '" EMUSHIFT_SOURCE_DIR "' ls-tree -r --name-only HEAD", &status);
    ASSERT_EQ(0, status) << list;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) tracked.insert(list.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_TRUE(tracked.count("CMakeLists.txt") && tracked.count("LICENSE"));
    EXPECT_TRUE(tracked == ZipMembers(sources))
        << "SOURCES.ZIP is not HEAD's tree (a commit since the build?)";
    std::string cmake = CommandOutput("unzip -p '" + sources + "' CMakeLists.txt");
    EXPECT_NE(std::string::npos, cmake.find("project(emushift VERSION " EMUSHIFT_VERSION " "))
        << "the sources are of another version";
}

// BIN\EMUSHIFT.COM /? as a FreeDOS user runs it after the install, from the
// package's own directory (%DOSDIR%), in DOSBox.
TEST(FreedosPackage, UnpackedProgramShowsTheUsageScreenInDosbox) {
    ASSERT_FALSE(Unpacked().empty());
    ScratchDir dir("emushift-freedos-run", "EMUSHIFT_KEEP_DOSBOX");
    fs::copy(Unpacked(), dir.path(), fs::copy_options::recursive);
    fs::copy_file(EMUSHIFT_SCRDUMP_PATH, dir.path() + "/SCRDUMP.COM");
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, dir.path(),
                                 "@ECHO OFF\n" + UsageBatch({"BIN\\EMUSHIFT.COM"}), 60);
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ("", UsageRunProblems(dir.path(), 0, EMUSHIFT_FREEDOS_8086));
}

} // namespace

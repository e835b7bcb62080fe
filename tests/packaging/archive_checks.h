// What the tests of the release archives share: an archive's member list
// and its unpacking, the rules a DOS text keeps, and the usage screens of
// unpacked DOS programs run in one DOS session.
#ifndef EMUSHIFT_TESTS_PACKAGING_ARCHIVE_CHECKS_H
#define EMUSHIFT_TESTS_PACKAGING_ARCHIVE_CHECKS_H

#include <set>
#include <string>
#include <vector>

// The files of the zip archive at zip, as unzip lists them (directories
// between names with /, directory entries left out); empty when unzip fails.
std::set<std::string> ZipMembers(const std::string &zip);

// Unpacks zip into dir; false when unzip fails.
bool Unzip(const std::string &zip, const std::string &dir);

// A DOS text and what it must keep to: its lines within columns, at most
// lines of them, and only printable ASCII when asciiOnly.
struct DosTextRules {
    const char *name;   // the member's name, for the messages
    std::string source; // the UTF-8 text with LF line ends it is made from
    size_t columns, lines;
    bool asciiOnly;
};

// What is wrong with bytes as the DOS text of rules: every line ends in
// CR LF and keeps to the rules, and the text read back as code page 437 is
// its source. "" when nothing is.
std::string DosTextProblems(const std::string &bytes, const DosTextRules &rules);

// The batch lines that run each program's /? on a cleared screen and keep
// its screen as SCREENn.BIN and, when the status is 5, a STATUSn.TXT (n the
// program's index), for a session whose current directory holds
// SCRDUMP.COM and the programs (as DOS paths from there).
std::string UsageScreensBatch(const std::vector<std::string> &programs);

// What is wrong with the usage screen the batch of UsageScreensBatch left in
// dir for the program of index n: the status 5, and the screen of the
// golden file for the 80386 program, or its screen under the 8086 banner.
std::string UsageScreenProblems(const std::string &dir, size_t n, bool is8086);

#endif

// What the tests of the release archives share: the member list of an
// archive, its texts checked as DOS texts, and the usage screen of an
// unpacked DOS program, run by a batch file in whatever DOS runs it.
#ifndef EMUSHIFT_TESTS_PACKAGING_DOS_PACKAGE_H
#define EMUSHIFT_TESTS_PACKAGING_DOS_PACKAGE_H

#include <stddef.h>

#include <set>
#include <string>
#include <vector>

// The names an archive holds as unzip lists them, directories (with their
// trailing slash) only when withDirectories.
std::set<std::string> ZipMembers(const std::string &zip, bool withDirectories = false);

// The archive unpacked into dir with unzip; false when unzip fails.
bool Unzip(const std::string &zip, const std::string &dir);

// What keeps bytes from being the DOS text made from the UTF-8 text source:
// every line ends in CR LF and keeps to columns characters, there are at most
// maxLines lines, asciiOnly allows printable ASCII alone, and the bytes read
// back as code page 437 are the source. "" when they are that text.
std::string DosTextProblems(const std::string &bytes, const std::string &source, size_t columns,
                            size_t maxLines, bool asciiOnly);

// The batch lines that run each of programs (DOS paths from the batch's
// directory, where SCRDUMP.COM must be) with /? on a cleared screen, each
// leaving STATUSn.TXT when its status is 5 and its screen in SCREENn.BIN.
std::string UsageBatch(const std::vector<std::string> &programs);

// What differs in the run of program n of UsageBatch, whose results are in
// dir, from the usage screen of the golden file: the status 5 and the screen,
// the banner of the 8086 program with its own version text.
std::string UsageRunProblems(const std::string &dir, size_t n, bool is8086);

#endif

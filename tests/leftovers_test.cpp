// What a run makes of the files an earlier run left: a pending copy is
// finished for the drop file it was made for, as a copy cut off anywhere left
// it, and for no other (the next caller's, the same caller's written again,
// another node's); a leftover that is no file of the program's own is never
// read; a failed run keeps the save file it found; a name the run's listing
// holds that another run has removed since is no file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "program_runner.h"
#include "scenario.h"

namespace {

const char kDrop[] = "DORINFO1.DEF";
const char kPending[] = "DORINFO1.$$C";
const size_t kBlock = 512;

// A drop file of several 512-byte blocks: ra3.def and lines of padding.
std::string LongText(const std::string &base) {
    std::string text = base;
    for (int i = 0; text.size() < 1400; ++i)
        text += "PADDING LINE " + std::to_string(i) + " OF A DROP FILE SOME BBS WRITES LONG\r\n";
    return text;
}

// A drop file the copy was made for, and the new text.
struct Rewrite {
    std::string name, oldText, newText;
};

std::vector<Rewrite> Rewrites() {
    std::string ra3 = FixtureBytes("ra3.def"), ra1 = FixtureBytes("ra1.def");
    std::string ra3R = FixtureBytes("ra3-R.def");
    return {{"lowered", ra3, ra1},
            {"marked (longer)", ra3, ra3R},
            {"unmarked (shorter)", ra3R, ra3},
            {"long lowered", LongText(ra3), LongText(ra1)},
            {"long marked", LongText(ra3), LongText(ra3R)},
            {"long unmarked", LongText(ra3R), LongText(ra3)}};
}

// Block b of text, as far as it goes.
std::string Block(const std::string &text, size_t b) {
    return b * kBlock < text.size() ? text.substr(b * kBlock, kBlock) : std::string();
}

// Every drop file a copy of newText over oldText in place leaves when cut
// off: not begun, cut at each block, each block's write kept or lost alone
// (a power cut), the length old or new, and the new text's end written
// into its sector with the old bytes behind it, as on DOS.
std::vector<std::string> CutCopies(const Rewrite &r) {
    const std::string &d = r.oldText, &n = r.newText;
    std::vector<std::string> cuts = {d, n};
    size_t blocks = (std::max(d.size(), n.size()) + kBlock - 1) / kBlock;
    for (unsigned mask = 0; mask < (1u << blocks); ++mask) {
        std::string mixed;
        for (size_t b = 0; b < blocks; ++b)
            mixed += (mask & (1u << b)) ? Block(n, b) : Block(d, b);
        cuts.push_back(mixed.substr(0, d.size()));
        if (mixed.size() > d.size() && mask + 1 == (1u << blocks)) cuts.push_back(mixed);
    }
    if (n.size() < d.size()) cuts.push_back(n + d.substr(n.size()));
    // The entry written with the new length before the sectors: the old
    // text cut at the new length, or run on into its sector's slack.
    if (n.size() < d.size()) cuts.push_back(d.substr(0, n.size()));
    if (n.size() > d.size() && d.size() % kBlock != 0 &&
        n.size() <= (d.size() / kBlock + 1) * kBlock)
        cuts.push_back(d + std::string(n.size() - d.size(), '\xF6'));
    for (size_t j = d.size() / kBlock * kBlock + kBlock; j < n.size(); j += kBlock)
        cuts.push_back(n.substr(0, j));
    return cuts;
}

// Drop files the BBS may have written since: other callers, the same one
// again, a byte changed in a block either text holds alone.
std::vector<std::string> OtherDropFiles(const Rewrite &r) {
    std::vector<std::string> others = {FixtureBytes("next-caller.def"),
                                       FixtureBytes("ra3-later.def"), FixtureBytes("ra2.def")};
    for (const std::string &from : {r.oldText, r.newText})
        for (size_t at : {(size_t)3, from.size() - 3}) {
            std::string changed = from;
            changed[at] = changed[at] == 'Z' ? 'Y' : 'Z';
            others.push_back(changed);
        }
    std::vector<std::string> kept;
    for (const std::string &other : others)
        if (other != r.oldText && other != r.newText) kept.push_back(other);
    return kept;
}

struct Outcome {
    int status;
    std::string drop;
    bool pendingLeft;
};

Outcome RunWith(const std::string &drop, const std::string &pending) {
    TempDir dir;
    std::string work = dir.path() + "/work";
    mkdir(work.c_str(), 0755);
    WriteFileBytes(work + "/" + kDrop, drop);
    WriteFileBytes(work + "/" + kPending, pending);
    RunResult result = RunProgramIn({"/D"}, TestHostSettings(), work, dir.path());
    return {result.status, ReadFileBytes(work + "/" + kDrop),
            access((work + "/" + kPending).c_str(), F_OK) == 0};
}

TEST(PendingCopy, IsFinishedForItsOwnDropFileAndNoOther) {
    for (const Rewrite &r : Rewrites()) {
        std::string pending = PendingBytes(r.newText, r.oldText);
        std::vector<std::string> cuts = CutCopies(r), others = OtherDropFiles(r);
        for (size_t i = 0; i < cuts.size() + others.size(); ++i) {
            bool cut = i < cuts.size();
            const std::string &drop = cut ? cuts[i] : others[i - cuts.size()];
            SCOPED_TRACE(r.name + (cut ? ", cut copy " : ", other drop file ") +
                         std::to_string(cut ? i : i - cuts.size()) + ": \"" + Escape(drop) + "\"");
            Outcome o = RunWith(drop, pending);
            EXPECT_EQ(4, o.status);
            EXPECT_FALSE(o.pendingLeft);
            EXPECT_EQ(Escape(cut ? r.newText : drop), Escape(o.drop));
        }
    }
}

// A pending file cut short, or none of the program's at all, says nothing.
TEST(PendingCopy, WithoutAWholeRecordIsDroppedUnread) {
    std::string ra3 = FixtureBytes("ra3.def"), ra1 = FixtureBytes("ra1.def");
    std::string pending = PendingBytes(ra1, ra3);
    for (const std::string &bad :
         {ra1, pending.substr(0, pending.size() - 1), pending + "\r\n", std::string()}) {
        SCOPED_TRACE("\"" + Escape(bad) + "\"");
        Outcome o = RunWith(ra3, bad);
        EXPECT_EQ(4, o.status);
        EXPECT_FALSE(o.pendingLeft);
        EXPECT_EQ(ra3, o.drop);
    }
}

// A DORINFO1.$$C that is a link, of either kind, to a pending copy that
// would fit the drop file is never followed: the drop file stays as it is,
// the name goes, and the file it led to is not touched.
TEST(PendingCopy, ALinkUnderItsNameIsNeverFollowed) {
    std::string ra3 = FixtureBytes("ra3.def"), ra1 = FixtureBytes("ra1.def");
    std::string pending = PendingBytes(ra1, ra3);
    for (bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "second name");
        TempDir dir;
        std::string work = dir.path() + "/work";
        ASSERT_EQ(0, mkdir(work.c_str(), 0755));
        WriteFileBytes(work + "/" + kDrop, ra3);
        WriteFileBytes(work + "/NODE2.TXT", pending);
        std::string target = work + "/NODE2.TXT", link = work + "/" + kPending;
        ASSERT_EQ(0, symbolic ? symlink("NODE2.TXT", link.c_str())
                              : ::link(target.c_str(), link.c_str()));
        RunResult result = RunProgramIn({"/D"}, TestHostSettings(), work, dir.path());
        EXPECT_EQ(4, result.status);
        EXPECT_EQ(ra3, ReadFileBytes(work + "/" + kDrop));
        EXPECT_EQ(pending, ReadFileBytes(target));
        struct stat st;
        EXPECT_NE(0, lstat(link.c_str(), &st));
    }
}

// /I that cannot make its work file (a directory in the way) fails before
// it gives anything up: the save file it found is still there, as it was.
TEST(FailedRun, KeepsTheSaveFileItFound) {
    for (bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "host that swaps" : "host that copies in place");
        TempDir dir;
        std::string work = dir.path() + "/work";
        ASSERT_EQ(0, mkdir(work.c_str(), 0755));
        WriteFileBytes(work + "/DORINFO1.DEF", FixtureBytes("ra3.def"));
        WriteFileBytes(work + "/DORINFO1.$$$", FixtureBytes("ra2.def"));
        ASSERT_EQ(0, mkdir((work + "/DORINFO1.$$R").c_str(), 0755));
        TestHostSettings host;
        host.swapUnable = !swap;
        RunResult result = RunProgramIn({"/I"}, host, work, dir.path());
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(FixtureBytes("ra3.def"), ReadFileBytes(work + "/DORINFO1.DEF"));
        EXPECT_EQ(FixtureBytes("ra2.def"), ReadFileBytes(work + "/DORINFO1.$$$"));
    }
}

// Every file of dir by name, with its bytes.
std::map<std::string, std::string> FilesIn(const std::string &dir) {
    std::map<std::string, std::string> files;
    DIR *listing = opendir(dir.c_str());
    while (struct dirent *entry = listing != nullptr ? readdir(listing) : nullptr)
        if (entry->d_name[0] != '.')
            files[entry->d_name] = ReadFileBytes(dir + "/" + entry->d_name);
    if (listing != nullptr) closedir(listing);
    return files;
}

// On a network share the run's one listing may still hold a file of the
// program's own that another run has removed since (smbnetfs lists it
// until its cache catches up). Such a name is no file: the work file, the
// pending name and the save file are simply made, and every rewrite ends
// as it does where the listing is true.
TEST(StaleListing, ANameAnotherRunRemovedIsSimplyMade) {
    struct Case {
        std::string arg;
        std::map<std::string, std::string> files; // name, fixture
    };
    const std::vector<Case> cases = {
        {"/I", {{"DORINFO1.DEF", "ra3.def"}}},
        {"/IO", {{"DORINFO1.DEF", "ra3.def"}}},
        {"/O", {{"DORINFO1.DEF", "ra1.def"}, {"DORINFO1.$$$", "ra3.def"}}},
        {"/R", {{"DORINFO1.DEF", "ra3.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}}},
        {"/R-", {{"DORINFO1.DEF", "ra3-R.def"}, {"EXITINFO.BBS", "exitinfo-ef.bbs"}}}};
    for (const Case &c : cases)
        for (const char *stale : {"DORINFO1.$$R", "DORINFO1.$$C", "DORINFO1.$$$"})
            for (bool swap : {true, false}) {
                SCOPED_TRACE(c.arg + " with " + stale + " listed and gone, " +
                             (swap ? "a host that swaps" : "a host that copies in place"));
                RunResult ends[2];
                std::map<std::string, std::string> left[2];
                for (int listed = 0; listed < 2; ++listed) {
                    TempDir dir;
                    std::string work = dir.path() + "/work";
                    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
                    for (const auto &file : c.files)
                        WriteFileBytes(work + "/" + file.first, FixtureBytes(file.second));
                    TestHostSettings host;
                    host.swapUnable = !swap;
                    host.staleName = listed ? stale : nullptr;
                    ends[listed] = RunProgramIn({c.arg}, host, work, dir.path());
                    left[listed] = FilesIn(work);
                }
                EXPECT_EQ(ends[0].status, ends[1].status);
                EXPECT_EQ(ends[0].stdoutBytes, ends[1].stdoutBytes);
                EXPECT_TRUE(left[0] == left[1]) << "the files differ from a run on a true listing";
            }
}

} // namespace

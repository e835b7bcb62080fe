// A gigabyte of data behind a drop file, on the Linux program's stream
// blocks: /I must copy every byte into the save file and back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "program_runner.h"
#include "run_checks.h"
#include "scenario.h"

namespace {

// A gigabyte of data behind a drop file: /I copies all of it into the save
// file and back, lowering line 10 on the way. The data is a hole, so laying
// it out costs nothing; the two copies are real and need the disk's room.
TEST(GigabyteDropFile, DowngradeKeepsEveryByte) {
    const off_t kData = off_t(1) << 30;
    TempDir dir;
    struct statvfs fs;
    ASSERT_EQ(0, statvfs(dir.path().c_str(), &fs));
    unsigned long long available = (unsigned long long)fs.f_bavail * fs.f_frsize;
    if (available < 4ull * (unsigned long long)kData)
        GTEST_SKIP() << "needs 4 GiB free in " << dir.path() << ", has " << (available >> 20)
                     << " MiB";
    std::string work = dir.path() + "/work";
    ASSERT_EQ(0, mkdir(work.c_str(), 0755));
    std::string head = FixtureBytes("ra3.def");
    std::string drop = work + "/DORINFO1.DEF";
    WriteFileBytes(drop, head);
    ASSERT_EQ(0, truncate(drop.c_str(), (off_t)head.size() + kData));

    TestHostSettings host;
    RunResult result = RunProgramIn({"/I"}, host, work, dir.path());
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(" changing DORINFO1.DEF from ANSI/AVATAR -\x10 ANSI",
              LastReportLine(result.screen).text);

    // The zero bytes have no line end: they pass through as they are.
    struct stat st;
    ASSERT_EQ(0, stat((work + "/DORINFO1.$$$").c_str(), &st));
    EXPECT_EQ((off_t)head.size() + kData, st.st_size) << "the save file is the whole drop file";
    ASSERT_EQ(0, stat(drop.c_str(), &st));
    EXPECT_EQ((off_t)head.size() + kData, st.st_size) << "the drop file kept every byte";
    int fd = open(drop.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string start(head.size(), '\0'), end(4096, 'x');
    EXPECT_EQ((ssize_t)start.size(), pread(fd, &start[0], start.size(), 0));
    EXPECT_EQ((ssize_t)end.size(), pread(fd, &end[0], end.size(), st.st_size - 4096));
    close(fd);
    EXPECT_EQ(FixtureBytes("ra1.def"), start);
    EXPECT_EQ(std::string(4096, '\0'), end);
}

} // namespace

// The FreeDOS package on FreeDOS itself: EMUSHIFT.ZIP unpacked into
// C:\FDOS, where a FreeDOS user's packages go (%DOSDIR%), and its
// BIN\EMUSHIFT.COM /? run from there on the FreeDOS kernel and FreeCOM in
// QEMU, as the FreeDOS lane boots them. A skip where QEMU, mtools or the
// FreeDOS parts are missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_cases.h"
#include "dos_package.h"
#include "fat_image.h"
#include "freedos_lane.h"
#include "qemu_runner.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

// Why this test cannot run here; "" when it can. Fills *parts.
std::string Missing(FreeDosParts *parts) {
    std::string why;
    if (QemuProgram().empty()) return "qemu-system-i386 is not installed";
    if (!HaveMtools()) return "mtools is not installed";
    FindFreeDos(parts, &why);
    return why;
}

TEST(FreedosPackageInFreeDos, UnpackedProgramShowsTheUsageScreen) {
    FreeDosParts parts;
    ASSERT_EQ("", Missing(&parts));
    ScratchDir scratch("emushift-freedos-package", "EMUSHIFT_KEEP_FREEDOS");
    const std::string root = scratch.path(), host = root + "/FDOS";
    ASSERT_TRUE(Unzip(EMUSHIFT_FREEDOS_ZIP, host));
    // UsageBatch runs SCRDUMP.COM from the batch's own directory.
    fs::copy_file(EMUSHIFT_SCRDUMP_PATH, host + "/SCRDUMP.COM");
    ASSERT_TRUE(WriteBatch(root + "/RUN.BAT",
                           "@ECHO OFF\nCD \\FDOS\n" + UsageBatch({"BIN\\EMUSHIFT.COM"})));
    std::string why;
    FatImage disk;
    disk.path = root + "/C.IMG";
    ASSERT_TRUE(MakeHardDisk(&disk, 8, 4, &why) && CopyIn(disk, host, "/", &why) &&
                CopyIn(disk, root + "/RUN.BAT", "/", &why))
        << why;
    const std::string floppy = root + "/A.IMG";
    ASSERT_TRUE(MakeSystemFloppy(parts, floppy, 1440, {{"RUNHOOK.COM", EMUSHIFT_RUNHOOK_PATH}}, 'C',
                                 'C', &why))
        << why;
    QemuMachine machine;
    machine.floppy = floppy;
    machine.disks = {disk.path};
    machine.timeoutSeconds = 120;
    QemuResult run = RunQemu(machine);
    ASSERT_TRUE(run.finished && run.exitCode == kQemuEnded)
        << "the machine did not end by itself (exit " << run.exitCode << ")\nthe screen then:\n"
        << run.screen << run.log;
    const std::string back = root + "/back";
    fs::create_directories(back);
    ASSERT_TRUE(CopyOut(disk, {"/FDOS"}, back, &why)) << why;
    EXPECT_EQ("", UsageRunProblems(back + "/FDOS", 0, EMUSHIFT_FREEDOS_8086));
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    FreeDosParts parts;
    const std::string why = Missing(&parts);
    if (!why.empty()) {
        printf("the FreeDOS package in FreeDOS skipped: %s\n", why.c_str());
        return EMUSHIFT_SKIP_STATUS;
    }
    return RUN_ALL_TESTS();
}

// The machines of the real-DOS lanes: the installed FreeDOS kernel and
// FreeCOM found by themselves, a system floppy that boots them and runs a
// batch from a case disk, and the case disk laid out from the scenario
// table and read back after the run.
#ifndef EMUSHIFT_TESTS_DOS_FREEDOS_LANE_H
#define EMUSHIFT_TESTS_DOS_FREEDOS_LANE_H

#include <string>
#include <vector>

#include "fat_image.h"
#include "scenario.h"

// The installed FreeDOS parts: the kernel, the shell FreeCOM and the boot
// sector of a FAT12 floppy, as the FreeDOS kernel's own build makes it.
struct FreeDosParts {
    std::string kernel;     // KERNEL.SYS
    std::string shell;      // COMMAND.COM
    std::string bootSector; // FAT12 boot sector that loads KERNEL.SYS
};

// Finds the parts in the directory EMUSHIFT_FREEDOS names, else in
// /opt/freedos (and its subdirectories), names in any case. False with *why
// saying what is missing.
bool FindFreeDos(FreeDosParts *parts, std::string *why);

// A file the system floppy gets, from the host path from, as name.
struct FloppyFile {
    std::string name;
    std::string from;
};

// Makes the system floppy at path (kilobytes in size): the kernel (made to
// start without waiting for F5 or F8), FreeCOM, the files, and a start-up
// that makes the root of drive current, CALLs RUN.BAT on drive batchDrive
// and then ends the machine (RUNHOOK /X, which must be among the files).
bool MakeSystemFloppy(const FreeDosParts &parts, const std::string &path, int kilobytes,
                      const std::vector<FloppyFile> &files, char drive, char batchDrive,
                      std::string *why);

// The cases of one batch on a case disk: each in a directory of its own,
// C0001 and on, laid out with the case's files and times (and its
// read-only file marked so on the disk).
struct CaseDisk {
    FatImage image;
    std::vector<Scenario> cases;
    std::vector<std::string> dirs; // the case's directory, "C0001"
};

// Lays out cases on image (made already) and the batch that runs them with
// program, runhook and scrdump (paths on the machine) into RUN.BAT at the
// disk's root; cases whose arguments cannot pass a batch line are left
// out, named in *skipped. False with *why on failure.
bool LayOutCaseDisk(CaseDisk *disk, const std::vector<Scenario> &cases, const std::string &program,
                    const std::string &runhook, const std::string &scrdump,
                    const std::string &scratch, std::vector<std::string> *skipped,
                    std::string *why);

// True when the batch of LayOutCaseDisk got to its end (its last line
// leaves END.TXT at the disk's root).
bool CaseDiskFinished(const CaseDisk &disk);

// Copies the case directories back into the host directory to, each as
// to/C0001 and on.
bool ReadCaseDisk(const CaseDisk &disk, const std::string &to, std::string *why);

#endif

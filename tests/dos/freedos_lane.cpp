// The FreeDOS machines of the lanes: parts found on the host, floppies and
// case disks made and read back with mtools.
#include "freedos_lane.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "batch_cases.h"
#include "dos_cases.h"

namespace fs = std::filesystem;

// The first file under dir (its subdirectories too) whose name is one of
// names, in any case; "" when there is none.
static std::string FindFile(const std::string &dir, const std::vector<std::string> &names) {
    std::error_code error;
    // The outer loop runs over the names, so their order is a preference: a FAT12COM.BIN anywhere
    // under dir is taken before a BOOT12.BIN that the walk would meet earlier.
    for (const std::string &name : names)
        for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file(error) &&
                strcasecmp(it->path().filename().c_str(), name.c_str()) == 0)
                return it->path().string();
    return "";
}

bool FindFreeDos(FreeDosParts *parts, std::string *why) {
    const char *set = getenv("EMUSHIFT_FREEDOS");
    // An empty variable counts as unset.
    const std::string dir = set != nullptr && *set != 0 ? set : "/opt/freedos";
    if (!fs::is_directory(dir)) {
        *why = "no FreeDOS kernel and FreeCOM installed: " + dir +
               " is not there (set EMUSHIFT_FREEDOS to their directory)";
        return false;
    }
    parts->kernel = FindFile(dir, {"KERNEL.SYS"});
    parts->shell = FindFile(dir, {"COMMAND.COM"});
    parts->bootSector = FindFile(dir, {"FAT12COM.BIN", "BOOT12.BIN", "FAT12.BIN"});
    // All three parts are looked for before anything is reported, so one message lists everything
    // that is missing.
    std::string missing;
    if (parts->kernel.empty()) missing += " KERNEL.SYS";
    if (parts->shell.empty()) missing += " COMMAND.COM";
    if (parts->bootSector.empty()) missing += " FAT12COM.BIN (the FAT12 boot sector)";
    if (missing.empty()) return true;
    *why = "the FreeDOS parts in " + dir + " lack" + missing;
    return false;
}

// The kernel with its start-up options changed: no wait for F5 or F8, no
// list of drive letters on the screen.
static std::string QuietKernel(const std::string &kernel) {
    // The change is made in memory; the installed kernel file stays as it is.
    std::string bytes = ReadFileBytes(kernel);
    size_t config = bytes.find("CONFIG");
    // The options lie at fixed distances behind the marker. A kernel without it, or one that ends
    // before byte config + 10, is returned unchanged.
    if (config != std::string::npos && config + 11 <= bytes.size()) {
        bytes[config + 9] = 0;  // InitDiskShowDriveAssignment
        bytes[config + 10] = 0; // SkipConfigSeconds
    }
    return bytes;
}

bool MakeSystemFloppy(const FreeDosParts &parts, const std::string &path, int kilobytes,
                      const std::vector<FloppyFile> &files, char drive, char batchDrive,
                      std::string *why) {
    FatImage image;
    image.path = path;
    if (!MakeFloppy(image, kilobytes, parts.bootSector, why)) return false;
    const std::string staging = path + ".files";
    std::error_code ignored;
    // A staging directory left from an earlier run would make the plain copy_file below fail on an
    // existing COMMAND.COM.
    fs::remove_all(staging, ignored);
    fs::create_directory(staging);
    // The boot sector loads KERNEL.SYS, which goes first.
    WriteFileBytes(staging + "/KERNEL.SYS", QuietKernel(parts.kernel));
    if (!CopyIn(image, staging + "/KERNEL.SYS", "/", why)) return false;
    fs::copy_file(parts.shell, staging + "/COMMAND.COM");
    WriteFileBytes(staging + "/FDCONFIG.SYS",
                   "SWITCHES=/F /N\r\nFILES=20\r\nLASTDRIVE=Z\r\n"
                   "SHELL=A:\\COMMAND.COM A:\\ /E:512 /P=A:\\AUTOEXEC.BAT\r\n");
    const std::string d(1, drive), b(1, batchDrive);
    // With drive C and batchDrive B, the lines after ECHO OFF are C:, CD \, CALL B:\RUN.BAT and
    // A:\RUNHOOK.COM /X. CALL is what brings control back here after the batch; without it the
    // shell would not reach the RUNHOOK line that ends the machine.
    WriteFileBytes(staging + "/AUTOEXEC.BAT", "@ECHO OFF\r\n" + d + ":\r\nCD \\\r\nCALL " + b +
                                                  ":\\RUN.BAT\r\nA:\\RUNHOOK.COM /X\r\n");
    // A file named like one staged above replaces it, so a caller can supply its own AUTOEXEC.BAT.
    for (const FloppyFile &file : files)
        fs::copy_file(file.from, staging + "/" + file.name, fs::copy_options::overwrite_existing);
    for (const char *name : {"COMMAND.COM", "FDCONFIG.SYS", "AUTOEXEC.BAT"})
        if (!CopyIn(image, staging + "/" + name, "/", why)) return false;
    for (const FloppyFile &file : files)
        if (!CopyIn(image, staging + "/" + file.name, "/", why)) return false;
    fs::remove_all(staging, ignored);
    return true;
}

bool LayOutCaseDisk(CaseDisk *disk, const std::vector<Scenario> &cases, const std::string &program,
                    const std::string &runhook, const std::string &scrdump,
                    const std::string &scratch, std::vector<std::string> *skipped,
                    std::string *why) {
    std::string batch = "@ECHO OFF\n";
    const std::string host = scratch + "/laid";
    std::error_code ignored;
    fs::remove_all(host, ignored);
    fs::create_directories(host);
    std::vector<std::string> readOnly;
    for (const Scenario &s : cases) {
        char dir[16];
        // Numbered by the cases laid out so far, so a skipped one leaves no gap: when the second
        // of three is left out, the third gets C0002.
        snprintf(dir, sizeof dir, "C%04u", (unsigned)(disk->dirs.size() + 1));
        std::string problem;
        std::string lines = RealDosCaseBatch(s, dir, program, runhook, scrdump, &problem);
        if (lines.empty()) {
            skipped->push_back(s.name + ": " + problem);
            continue;
        }
        fs::create_directory(host + "/" + dir);
        LayOutFiles(s, host + "/" + dir);
        if (!s.Setting("readonly").empty())
            readOnly.push_back(std::string("/") + dir + "/" + s.Setting("readonly"));
        // cases and dirs grow together, because the same index in both must mean the same case:
        // the test finds a case's directory by its position.
        disk->cases.push_back(s);
        disk->dirs.push_back(dir);
        batch += lines;
    }
    // The last line leaves a file the host can see: the batch got to its end.
    batch += "CD \\\nECHO end >END.TXT\n";
    if (!WriteBatch(host + "/RUN.BAT", batch)) {
        *why = "cannot write RUN.BAT";
        return false;
    }
    if (!CopyIn(disk->image, host + "/RUN.BAT", "/", why)) return false;
    // DOS lists a directory in the order its entries were made; the table
    // expects the sorted order DOSBox lists in, so the files go in sorted.
    for (const std::string &dir : disk->dirs) {
        if (!MakeDirectory(disk->image, "/" + dir, why)) return false;
        // directory_iterator gives the names in no fixed order, so they are collected and sorted,
        // then copied one by one instead of as a tree.
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(host + "/" + dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string &name : names)
            if (!CopyIn(disk->image, host + "/" + dir + "/" + name, "/" + dir, why)) return false;
    }
    // Done last, since mattrib can only mark a file that is already on the image.
    for (const std::string &file : readOnly)
        if (!SetReadOnly(disk->image, file, true, why)) return false;
    fs::remove_all(host, ignored);
    return true;
}

// mdir ends with an error status when END.TXT is not there, so the status alone gives the answer
// and the listing is dropped.
bool CaseDiskFinished(const CaseDisk &disk) {
    int status = -1;
    Mtools("mdir -b -i " + disk.image.Spec() + " ::/END.TXT", &status);
    return status == 0;
}

// The slash put before each name is what CopyOut needs to match it against the paths from
// Attributes, which start at the image's root.
bool ReadCaseDisk(const CaseDisk &disk, const std::string &to, std::string *why) {
    std::vector<std::string> dirs;
    for (const std::string &dir : disk.dirs)
        dirs.push_back("/" + dir);
    return CopyOut(disk.image, dirs, to, why);
}

// The images through mtools (mformat, mcopy, mattrib, mdir), which every
// command here runs with its drive checks off and without long names, so
// that what the image holds is what DOS itself would have made.
#include "fat_image.h"

#include <ctype.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scenario.h"

namespace fs = std::filesystem;

// Builds FAT disk images and reads them back by composing mtools shell commands. A command that
// has to succeed goes through Run, which turns its exit status into a bool and its output into
// *why, while Attributes and FreeSpace parse the text that Mtools returns. The helpers share the
// FatImage: MakeHardDisk sets its offset, and the later commands reach the partition through Spec.
// CopyOut relies on Attributes for read-only marks, and FillTo measures with FreeSpace both before
// and after it adds its file.
std::string ShellQuote(const std::string &text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Mtools(const std::string &command, int *status) {
    return CommandOutput(
        "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 MTOOLSRC=/dev/null " + command + " 2>&1", status);
}

bool HaveMtools() {
    for (const char *tool : {"mformat", "mcopy", "mattrib", "mdir", "mmd"}) {
        int status = -1;
        CommandOutput(std::string("command -v ") + tool + " >/dev/null", &status);
        if (status != 0) return false;
    }
    return true;
}

// The result is already quoted and goes into a command line as it is. With an offset of 32256,
// C.IMG becomes 'C.IMG@@32256', which makes mtools start that many bytes into the file.
std::string FatImage::Spec() const {
    return ShellQuote(offset == 0 ? path : path + "@@" + std::to_string(offset));
}

// Runs an mtools command that must succeed; false with its output in *why.
static bool Run(const std::string &command, std::string *why) {
    int status = -1;
    std::string out = Mtools(command, &status);
    if (status == 0) return true;
    *why = command + " failed: " + out;
    return false;
}

bool MakeFloppy(const FatImage &image, int kilobytes, const std::string &bootSector,
                std::string *why) {
    std::error_code ignored;
    fs::remove(image.path, ignored);
    std::string command = "mformat -C -i " + image.Spec() + " -f " + std::to_string(kilobytes);
    if (!bootSector.empty()) command += " -B " + ShellQuote(bootSector);
    return Run(command + " ::", why);
}

bool MakeHardDisk(FatImage *image, int megabytes, int clusterSectors, std::string *why) {
    const long heads = 16, sectors = 63;
    // Rounded down to whole cylinders, so the image can be smaller than asked: 16 MB gives 32
    // cylinders, 32256 sectors in all and 32193 in the partition after the first track.
    const long cylinders = (long)megabytes * 1024 * 1024 / (heads * sectors * 512);
    const long total = cylinders * heads * sectors, first = sectors;
    const long partition = total - first;
    std::string disk((size_t)(total * 512), '\0');
    // The partition entry: active, CHS of its first and last sector, the
    // type (FAT16 below 32 MB, FAT12 when the clusters are few), LBA and size.
    unsigned char *entry = (unsigned char *)&disk[446];
    // CHS counts sectors from 1, hence the + 1. With 32256 sectors, last is 32255, which comes out
    // as cylinder 31, head 15, sector 63.
    const long last = total - 1, lastCyl = last / (heads * sectors);
    const long lastHead = last / sectors % heads, lastSector = last % sectors + 1;
    // FAT12 is for fewer than 4085 clusters. At 4 sectors a cluster, a 4 MB disk has 8001 / 4 =
    // 2000 and is marked FAT12, while a 16 MB one has 8048 and is marked FAT16.
    const bool fat12 = partition / clusterSectors < 4085;
    // The cylinder has ten bits: the low eight get a byte of their own, and the upper two sit
    // above the six-bit sector number. LBA and size are stored low byte first.
    const unsigned char bytes[16] = {0x80,
                                     1,
                                     1,
                                     0,
                                     (unsigned char)(fat12 ? 0x01 : 0x04),
                                     (unsigned char)lastHead,
                                     (unsigned char)(lastSector | (lastCyl >> 8 & 3) << 6),
                                     (unsigned char)lastCyl,
                                     (unsigned char)first,
                                     (unsigned char)(first >> 8),
                                     (unsigned char)(first >> 16),
                                     (unsigned char)(first >> 24),
                                     (unsigned char)partition,
                                     (unsigned char)(partition >> 8),
                                     (unsigned char)(partition >> 16),
                                     (unsigned char)(partition >> 24)};
    std::copy(bytes, bytes + 16, entry);
    disk[510] = (char)0x55;
    disk[511] = (char)0xAA;
    WriteFileBytes(image->path, disk);
    // Has to be set before Spec is called below, or mformat would write its boot sector over the
    // partition table in sector 0.
    image->offset = first * 512;
    return Run("mformat -i " + image->Spec() + " -T " + std::to_string(partition) + " -h " +
                   std::to_string(heads) + " -s " + std::to_string(sectors) + " -H " +
                   std::to_string(first) + " -c " + std::to_string(clusterSectors) + " ::",
               why);
}

bool CopyIn(const FatImage &image, const std::string &from, const std::string &to,
            std::string *why) {
    return Run(
        "mcopy -s -m -o -i " + image.Spec() + " " + ShellQuote(from) + " ::" + ShellQuote(to), why);
}

bool MakeDirectory(const FatImage &image, const std::string &path, std::string *why) {
    return Run("mmd -i " + image.Spec() + " ::" + ShellQuote(path), why);
}

std::map<std::string, std::string> Attributes(const FatImage &image) {
    std::map<std::string, std::string> attributes;
    std::string listing = Mtools("mattrib -/ -i " + image.Spec() + " ::");
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        at = end + 1;
        size_t name = line.find("::");
        // A line without :: names no file. From "A R ::/P/X.DEF" the letters before the mark give
        // AR, and the text after it is the key /P/X.DEF.
        if (name == std::string::npos) continue;
        std::string letters;
        for (size_t i = 0; i < name; ++i)
            if (isalpha((unsigned char)line[i])) letters += line[i];
        attributes[line.substr(name + 2)] = letters;
    }
    return attributes;
}

bool CopyOut(const FatImage &image, const std::vector<std::string> &dirs, const std::string &to,
             std::string *why) {
    std::string sources;
    for (const std::string &dir : dirs)
        sources += " ::" + ShellQuote(dir);
    if (!Run("mcopy -s -m -n -i " + image.Spec() + sources + " " + ShellQuote(to + "/"), why))
        return false;
    for (const auto &file : Attributes(image)) {
        if (file.second.find('R') == std::string::npos) continue;
        std::string host = to + file.first;
        // The slash added to dir keeps /C0001 from matching a path such as /C00010/X. The root
        // needs its own test, because "//" would match no path.
        for (const std::string &dir : dirs)
            if (dir == "/" || file.first.rfind(dir + "/", 0) == 0) chmod(host.c_str(), 0444);
    }
    return true;
}

bool SetReadOnly(const FatImage &image, const std::string &path, bool on, std::string *why) {
    return Run(std::string("mattrib ") + (on ? "+r" : "-r") + " -i " + image.Spec() +
                   " ::" + ShellQuote(path),
               why);
}

// The number in text with its blanks (mdir's thousands separator) left out.
static long DigitsOf(const std::string &text) {
    // Digits count wherever they stand, so the text must hold one number only: "1 234 bytes" gives
    // 1234, and text without digits gives 0.
    long value = 0;
    for (char c : text)
        if (isdigit((unsigned char)c)) value = value * 10 + (c - '0');
    return value;
}

bool FreeSpace(const FatImage &image, long *clusterBytes, long *freeClusters) {
    std::string info = Mtools("minfo -i " + image.Spec() + " ::");
    size_t size = info.find("sector size:"), per = info.find("cluster size:");
    if (size == std::string::npos || per == std::string::npos) return false;
    long sectorBytes = DigitsOf(info.substr(size, info.find('\n', size) - size));
    long sectors = DigitsOf(info.substr(per, info.find('\n', per) - per));
    std::string listing = Mtools("mdir -a -i " + image.Spec() + " ::");
    size_t free = listing.rfind("bytes free");
    if (free == std::string::npos || sectorBytes == 0 || sectors == 0) return false;
    // Goes back to the start of the line with the last "bytes free", so that the sizes and dates
    // of the files listed above stay out of the number.
    size_t line = listing.rfind('\n', free);
    line = line == std::string::npos ? 0 : line + 1;
    *clusterBytes = sectorBytes * sectors;
    *freeClusters = DigitsOf(listing.substr(line, free - line)) / *clusterBytes;
    return true;
}

bool FillTo(const FatImage &image, long freeClusters, std::string *why) {
    long cluster = 0, free = 0;
    if (!FreeSpace(image, &cluster, &free)) {
        *why = "cannot read the free space of " + image.path;
        return false;
    }
    if (free < freeClusters) {
        *why = "only " + std::to_string(free) + " clusters free";
        return false;
    }
    // An exact count needs no filler. Otherwise the file takes the surplus: 1990 free with 10
    // wanted at 2048 bytes makes 1980 * 2048 = 4055040 bytes. Its root directory entry costs no
    // cluster, since the FAT12 and FAT16 root has a fixed size.
    if (free > freeClusters) {
        char name[] = "/tmp/emushift-filler-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            *why = "cannot make a filler file";
            return false;
        }
        close(fd);
        std::error_code ignored;
        fs::resize_file(name, (uintmax_t)((free - freeClusters) * cluster), ignored);
        // The single quotes keep the shell from replacing $$ with its process number.
        bool copied = Run("mcopy -o -i " + image.Spec() + " " + ShellQuote(name) + " " +
                              ShellQuote("::/FILLER.$$F"),
                          why);
        // Removed before the result is checked, so a failed copy does not skip the cleanup.
        fs::remove(name, ignored);
        if (!copied) return false;
    }
    if (!FreeSpace(image, &cluster, &free) || free != freeClusters) {
        *why = "the filler left " + std::to_string(free) + " clusters free, not " +
               std::to_string(freeClusters);
        return false;
    }
    return true;
}

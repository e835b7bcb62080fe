// FAT disk images for the DOS lanes, made and read back on the host with
// mtools: floppies and partitioned hard disks, case directories copied in
// with their times, files read back with their times and attributes, and
// the free space set to an exact number of clusters.
#ifndef EMUSHIFT_TESTS_DOS_FAT_IMAGE_H
#define EMUSHIFT_TESTS_DOS_FAT_IMAGE_H

#include <map>
#include <string>
#include <vector>

// True when the mtools programs these helpers run are installed.
bool HaveMtools();

// A FAT file system in an image file: the whole file (a floppy), or the one
// partition of a hard disk image, which starts at offset.
struct FatImage {
    std::string path;
    long offset = 0;

    // How mtools names the image's drive in -i.
    std::string Spec() const;
};

// A floppy of kilobytes (360, 720, 1200 or 1440) with an empty FAT12 file
// system; with bootSector, the file's boot code (its BPB replaced by the
// image's own). False on failure, with *why saying so.
bool MakeFloppy(const FatImage &image, int kilobytes, const std::string &bootSector,
                std::string *why);

// A data hard disk of megabytes (no boot code) with one primary FAT
// partition from its second track to its end (cylinders of 16 heads and 63
// sectors), formatted with clusters of clusterSectors sectors; fills in
// image->offset.
bool MakeHardDisk(FatImage *image, int megabytes, int clusterSectors, std::string *why);

// Copies the host file or directory tree from into the image's directory
// to ("/" or "/NAME"), keeping the files' times. Names are 8.3 names.
bool CopyIn(const FatImage &image, const std::string &from, const std::string &to,
            std::string *why);

// Makes the directory path ("/NAME") on the image.
bool MakeDirectory(const FatImage &image, const std::string &path, std::string *why);

// Copies the image's directories dirs (as "/NAME") into the host directory
// to, each as to/NAME, with the files' times; a file that is read-only on
// the image is made read-only on the host (mode 0444).
bool CopyOut(const FatImage &image, const std::vector<std::string> &dirs, const std::string &to,
             std::string *why);

// The attribute letters mtools shows of every file ("A", "R", "H", "S"),
// by path on the image ("/C0001/DORINFO1.DEF"), letters in capitals.
std::map<std::string, std::string> Attributes(const FatImage &image);

// Sets or clears the read-only attribute of the file at path on the image.
bool SetReadOnly(const FatImage &image, const std::string &path, bool on, std::string *why);

// The image's cluster size in bytes and its free clusters; false when mtools
// cannot say.
bool FreeSpace(const FatImage &image, long *clusterBytes, long *freeClusters);

// Fills the image with the file /FILLER.$$F until exactly freeClusters
// clusters are free. False when it has fewer, or when the count does not
// come out exact.
bool FillTo(const FatImage &image, long freeClusters, std::string *why);

// Runs the mtools command (its name and arguments, as a shell line) with the
// settings these helpers use; what it printed, *status its exit status.
std::string Mtools(const std::string &command, int *status = nullptr);

// Quotes text for a shell command line.
std::string ShellQuote(const std::string &text);

#endif

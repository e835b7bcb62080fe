// Boots a PC in QEMU (qemu-system-i386, TCG) headless from a floppy image,
// with hard disk images behind it, for the FreeDOS lane: the machine ends
// itself through QEMU's isa-debug-exit port (RUNHOOK /X, or a power cut),
// COM1 comes back to the host, and the host can press Ctrl-Break while the
// guest says a program runs.
#ifndef EMUSHIFT_TESTS_DOS_QEMU_RUNNER_H
#define EMUSHIFT_TESTS_DOS_QEMU_RUNNER_H

#include <string>
#include <vector>

struct QemuMachine {
    std::string floppy;             // drive A:, booted, never written (boots share it)
    std::string floppyB;            // drive B:, or ""
    std::vector<std::string> disks; // raw hard disk images, the first one C:
    double timeoutSeconds = 60;
    // Ctrl-Break pressed through QEMU's monitor, over and over, from
    // breakDelay seconds after COM1 shows "G" until it shows "D" (RUNHOOK
    // /B).
    bool breaks = false;
    double breakDelay = 0.05;
};

struct QemuResult {
    bool started = false;            // QEMU was there to start
    bool finished = false;           // it ended by itself within the time limit
    int exitCode = -1;               // its exit status when it finished
    double seconds = 0;              // how long it ran
    unsigned breaksSent = 0;         // Ctrl-Breaks the host pressed
    double opened = -1, closed = -1; // when COM1 showed "G" and "D", from the start
    std::string serial;              // what COM1 received
    std::string log;                 // what QEMU wrote to its standard error
    std::string screen;              // at the time limit, as FormatScreen shows it
};

// QEMU's exit status when RUNHOOK /X ended the machine, and when a power
// cut (RUNHOOK /Wn) did: isa-debug-exit exits with (value << 1) | 1.
enum { kQemuEnded = 1, kQemuCut = 33 };

// The QEMU program the lane runs: EMUSHIFT_QEMU, else qemu-system-i386 on
// PATH; "" when there is none.
std::string QemuProgram();

// Boots machine and waits for it to end; a machine still running after its
// time limit is killed and reported as not finished. A raw image has no
// cache in QEMU: each write the guest sees done is in the image file, which
// holds all the guest wrote once QEMU is gone, however it ends. None is
// flushed to the host's disk (cache=unsafe), so that a busy host disk,
// whose flush can take longer than the BIOS waits, cannot fail a guest
// write.
QemuResult RunQemu(const QemuMachine &machine);

#endif

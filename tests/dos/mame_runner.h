// Runs MAME's IBM PC (an 8088 at 4.77 MHz) headless from floppy images,
// for the 8088 lane and the 8088 benchmark: the Super PC/Turbo XT BIOS from
// an installed rompath, no keyboard, hard disk or sound card, and a watcher
// (mame_watch.lua) that ends MAME when the guest asks (RUNHOOK /X).
#ifndef EMUSHIFT_TESTS_DOS_MAME_RUNNER_H
#define EMUSHIFT_TESTS_DOS_MAME_RUNNER_H

#include <string>

struct MameMachine {
    std::string floppyA, floppyB; // 360 KB images; B: may be ""
    std::string hardDisk;         // a CHD on an XT-IDE card (C:), or ""
    double emulatedSeconds = 600; // MAME stops by itself after this long
    double timeoutSeconds = 300;  // the host kills it after this long
    std::string marks;            // where the watcher writes RUNHOOK /M's marks
};

struct MameResult {
    bool started = false;
    bool finished = false; // MAME ended by itself within the time limit
    bool ended = false;    // the guest ended the machine (RUNHOOK /X)
    double seconds = 0;
    std::string log;
};

// MAME (EMUSHIFT_MAME, else mame on PATH or in /usr/games) and the XT BIOS
// rompath (EMUSHIFT_XTBIOS, else /opt/xtbios): "" with *why when either is
// missing.
std::string MameProgram(std::string *why);
std::string XtBiosRomPath(std::string *why);

// The watcher script of the build.
std::string MameWatchScript();

// Runs the machine until the guest ends it, its emulated time runs out or
// the host's deadline passes. MAME writes the floppies back when it exits.
MameResult RunMame(const MameMachine &machine);

#endif

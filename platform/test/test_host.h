// Controls of the test target: the host the probes report, the directory
// order, faults injected into file steps on a countdown, reads that come
// short, a crash at a chosen step, whether anybody sees the screen, and where
// the run's screen, log and step counts are written.
#ifndef EMUSHIFT_PLATFORM_TEST_TEST_HOST_H
#define EMUSHIFT_PLATFORM_TEST_TEST_HOST_H

// File steps that can be counted and made to fail.
enum FileStep {
    kStepOpen,
    kStepRead,
    kStepWrite,
    kStepClose,
    kStepDelete,
    kStepRename,
    kStepSearch,
    kStepCommit, // FileCommit and FileSyncDirectory
    kStepSwap,
    kFileSteps
};

// The status of a run that crashed at its step: the process stopped dead,
// with no result file.
enum { kCrashStatus = 99 };

enum ListingOrder { kListAsIs, kListSorted, kListReverse };

struct TestHostSettings {
    unsigned short int21Version = 0x0005;  // AX after INT 21h 30h: AL major, AH minor
    unsigned short int21Desqview = 0x2BFF; // AX after 2B01h; AL FFh: no DESQview
    unsigned short desqviewVersion = 0;    // BX after 2B01h: BH major, BL minor
    unsigned short int2F4680 = 0x4680;     // AX after INT 2Fh 4680h
    unsigned short int2F1600 = 0x1600;     // AX after INT 2Fh 1600h
    ListingOrder order = kListAsIs;
    bool stdoutIsConsole = false; // standard output shows on the screen
    bool screenUnseen = false;    // nobody sees the screen: the report lines go to the log
    bool graphicsMode = false;    // the screen is not in a text mode
    unsigned faultSteps = 0;      // bit (1 << FileStep) for each step kind that counts
    int faultCountdown = 0;       // the n-th counted step fails; 0: none
    unsigned thenSteps = 0;       // once it has, every step of these kinds fails too
    const char *faultFile = 0;    // only steps on this file count (any case); 0: all
    int faultOpening = 0;         // with faultFile: only its n-th opening counts; 0: all
    bool swapUnable = false;      // FileSwapIn cannot swap: rewrites go the DOS way
    const char *staleName = 0;    // a name the run's one listing holds though the
                                  // file is gone (a share's listing that lags behind
                                  // another run's delete): made for the listing and
                                  // removed once it is taken; 0: none
    long diskKeeps = -1;          // a lying disk: bytes past this many written are
                                  // taken and never kept; -1: an honest disk
    int readCap = 0;              // every read returns at most this many bytes, as a
                                  // FUSE file system with direct I/O, a network file
                                  // system or a signal may; 0: as many as asked
    unsigned readSeed = 0;        // with readCap: each read returns a count drawn
                                  // from 1 to readCap by this seed; 0: readCap
    bool lengthUnknown = false;   // FileLengthAtOpen knows no length, as on DOS
    int crashCountdown = 0;       // before the n-th step of any kind the process stops
                                  // dead, nothing flushed or closed, as a kill leaves
                                  // it (status kCrashStatus); 0: never
    bool crashPowerCut = false;   // and, as a power cut, every file written since its
                                  // last FileCommit holds what it held then (or when
                                  // it was opened), under whatever name it has now
    int rows = 25, cols = 80;
    const char *resultPath = 0;       // the run's result file, written at exit
    const char *stdoutCopyPath = 0;   // console-mode copy of standard output's bytes
    const char *logPath = 0;          // the log's lines (code page 437, each ending "\n")
    void (*exitHook)(int status) = 0; // runs at exit after the result file, may end the process
};

extern TestHostSettings TestHost;

// The step the injected fault failed, once it has: its kind, and for a step
// on a name (an open, a delete, a rename, a link, a swap) that name as the
// program gave it, with the FileMode an open asked for (-1 for any other).
struct FailedStep {
    int kind = -1; // a FileStep; -1 while the fault has not fired
    char name[16] = {0};
    int mode = -1;
};

extern FailedStep FaultFailed;

// The result file: a header line "status S rows R cols C cursor Y X bells B",
// a line "steps" with the count of each FileStep, then rows * cols cells of
// two bytes (character, attribute).

#endif

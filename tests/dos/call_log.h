// The log TIMEHOOK.COM writes of the file calls the program it runs makes:
// CALLS.BIN, a header (the count of records, then the count of calls that
// found the log full) and the records, all in little-endian words. Shared by
// the DOS tool and the test that reads the log.
#ifndef EMUSHIFT_TESTS_DOS_CALL_LOG_H
#define EMUSHIFT_TESTS_DOS_CALL_LOG_H

// One INT 21h call: the registers it was made with, what DOS gave back,
// and the strings at DS:DX (DS:SI for 6Ch) and ES:DI, cut at 15 bytes.
// Functions 3Ch, 3Dh, 3Eh, 40h, 41h, 56h, 57h, 5Bh and 6Ch are logged; a
// write on the handle of the record before it is not.
struct CallRecord {
    unsigned short ax, bx, cx, dx;      // as the call was made
    unsigned short axOut, cxOut, dxOut; // as DOS returned them
    unsigned short flagsOut;            // bit 0 the carry: the call failed
    char name[16];                      // DS:DX, or DS:SI
    char name2[16];                     // ES:DI
};

static_assert(sizeof(CallRecord) == 48, "the record size of timehook.S");

#define EMU_CALL_LOG_NAME "CALLS.BIN"

#endif

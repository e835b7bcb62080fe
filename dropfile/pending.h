// The pending copy (DORINFO1.$$C): a drop file's whole new text waiting to be
// copied over the drop file in place, followed by a record of the text it
// goes over, so that a later run finishes the copy only for that drop file.
#ifndef EMUSHIFT_DROPFILE_PENDING_H
#define EMUSHIFT_DROPFILE_PENDING_H

#include "emuport.h"

struct Stream;

// Writes to work, which holds newLength bytes of new text so far, the record
// of the bytes drop (a file's name) holds now: the CRC-32 of each 512-byte
// block of them, of the part of its block that lies past the new text's
// end, and both lengths. False, with part of it written, when drop could
// not be read whole.
bool WritePendingRecord(Stream *work, const char *drop, long newLength);

// The length of the new text at the front of the pending file pending, when
// it is an ordinary file of the program's own with a whole record and drop
// is the file that record was made for: as it was before the copy, or as a
// copy cut off anywhere left it, a 512-byte block at a time (each block the
// new text's or the old one's). -1 for any other drop file, a record that
// is not whole, or a file that is not the program's own; either could not
// be read: -2.
long PendingTextFor(const char *pending, const char *drop);

#endif

// The four drop-file operations the run sequence calls, and the name reset
// it makes between them.
#ifndef EMUSHIFT_DROPFILE_OPERATIONS_H
#define EMUSHIFT_DROPFILE_OPERATIONS_H

// /O: puts the emulation code kept in the save file back into the drop file.
// Status 3 when restored, 0 when there is no save file; failures end with 2.
void RestoreEmulation();

// /R and /R-: adds or removes the "-R" marker on line 5 when EXITINFO.BBS
// says the connection is error-free. Status 3 when rewritten, 0 when not
// error-free; failures end with 2.
void MarkErrorFree();

// /I and /IO: lowers emulation code 3 to 1 and 2 to 0, keeping the old file
// as the save file for /I. Status 0 when lowered, 3 when not; failures 2.
void DowngradeEmulation();

// /D: shows the drop file's fields. With argc 2 (a lone /D) it opens with the
// description line and stores status 4; failures end with 2.
void ShowDropFile(int argc);

// Before any operation: finishes the in-place copy of a drop file's new
// text that a run before left undone (DORINFO1.$$C), and deletes a work
// file left over unfinished (DORINFO1.$$R). Failures end with 2.
void FinishInterruptedRewrites();

// Empties both file names, so the next operation searches anew.
void ClearFileNames();

#endif

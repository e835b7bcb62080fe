// The lines of a run lock that was not taken, in the program's error form.
#include "platform/hosted/run_lock.h"

const char kRunLockHeld[] = " ooops, another EMUSHIFT is at work in this directory!\r\n\a\n";
const char kRunLockRefused[] = " ooops, couldn't lock the directory!\r\n\a\n";

// The program entry: the fixed run sequence from host detection to exit.
#ifndef EMUSHIFT_FRAME_RUN_H
#define EMUSHIFT_FRAME_RUN_H

#include "emuport.h"

// Runs EMUSHIFT once with the arguments the start-up split from the command
// tail (argv[0] the program's name) and ends the process; never returns.
// CaptureDosVersion must have run before.
EMU_NORETURN void RunProgram(int argc, char **argv);

#endif

// What g++ and Open Watcom's wpp spell differently: the one place of the
// program where a compiler is named. Everything else keeps to the language
// both accept.
#ifndef EMUSHIFT_EMUPORT_H
#define EMUSHIFT_EMUPORT_H

#include <stddef.h>

#if defined(__WATCOMC__)

#include <string.h>

// A test of a size from emuconf.h that is 0 in a build folds its code away;
// wpp warns of such a test as always false and of the code as unreachable,
// which g++ leaves alone.
#pragma disable_message(368, 13)

// Marks a function that never returns to its caller.
#define EMU_NORETURN __declspec(noreturn)

// memchr and memcpy, which the compiler may expand in place.
#define EMU_MEMCHR memchr
#define EMU_MEMCPY memcpy

// The number of elements of an array (not a pointer).
#define EMU_COUNT(array) ((int)(sizeof(array) / sizeof((array)[0])))

#else

#define EMU_NORETURN [[noreturn]]
#define EMU_MEMCHR __builtin_memchr
#define EMU_MEMCPY __builtin_memcpy

// A pointer in place of the array does not compile here.
template <typename T, size_t N> char (&EmuCountOf(T (&)[N]))[N];
#define EMU_COUNT(array) ((int)sizeof(EmuCountOf(array)))

#endif

#endif

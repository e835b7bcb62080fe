// Build-time choices for EMUSHIFT: the variant's version text and the
// capacities of the buffers that are not fixed by the drop-file format.
// A build may override any of them with -D; the small-buffer test build does.
#ifndef EMUSHIFT_EMUCONF_H
#define EMUSHIFT_EMUCONF_H

// The banner's version text, the only difference between the two variants.
#define EMU_VERSION_TEXT_386 " 5 (DOS 386)"
#define EMU_VERSION_TEXT_8086 " 5 (DOS 808X)"
#if defined(EMUSHIFT_VARIANT_8086)
#define EMU_VERSION_TEXT EMU_VERSION_TEXT_8086
#else
#define EMU_VERSION_TEXT EMU_VERSION_TEXT_386
#endif

// The banner's first line, without its line end.
#define EMU_BANNER_TITLE "EMUSHIFT" EMU_VERSION_TEXT "  [C++]"

// Bytes of each file stream's block buffer (drop, save and EXITINFO streams).
#ifndef EMU_STREAM_BUFFER
#define EMU_STREAM_BUFFER 512
#endif

// Bytes of the standard output stream's block buffer when it is redirected.
#ifndef EMU_STDOUT_BUFFER
#define EMU_STDOUT_BUFFER 512
#endif

// Bytes of one formatted console segment; longer text is cut at this room.
#ifndef EMU_SEGMENT_BUFFER
#define EMU_SEGMENT_BUFFER 192
#endif

// Bytes of the plain line a report line becomes for the log where nobody
// sees the screen (frame/report.h); longer text is cut at this room. 0: no
// log at all, for the DOS programs, which always have a screen.
#ifndef EMU_LOG_LINE
#define EMU_LOG_LINE 256
#endif

// Largest screen the cell model of the hosted targets keeps.
#ifndef EMU_MAX_ROWS
#define EMU_MAX_ROWS 100
#endif
#ifndef EMU_MAX_COLS
#define EMU_MAX_COLS 250
#endif

#endif

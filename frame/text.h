// Zero-terminated text in fixed-capacity buffers, and the one formatter the
// messages use ("%s" and "%d" only). Capacities count the terminator.
#ifndef EMUSHIFT_FRAME_TEXT_H
#define EMUSHIFT_FRAME_TEXT_H

// Returns the number of characters before the terminator.
int TextLength(const char *text);

// Copies at most capacity - 1 characters of source into target and
// terminates it. Returns the count copied.
int TextCopy(char *target, int capacity, const char *source);

// True when a and b hold the same text, letter case counting.
bool TextEqual(const char *a, const char *b);

// True when the first count characters of a and b agree, case counting.
bool TextEqualN(const char *a, const char *b, int count);

// Sets every character of the buffer's current string to zero.
void TextClear(char *text);

// Formats into target, at most capacity - 1 characters and a terminator:
// "%s" inserts text, the first "%d" inserts first, a second "%d" second.
// Every other character is copied. Returns the count stored.
int FormatText(char *target, int capacity, const char *format, const char *text, int first,
               int second);

#endif

// Code page 437 glyphs as UTF-8, for terminals and readable screen dumps.
#ifndef EMUSHIFT_PLATFORM_HOSTED_CP437_H
#define EMUSHIFT_PLATFORM_HOSTED_CP437_H

// The Unicode code point of ch's glyph: byte 0 is a blank, 0xFE a small
// square, 0x10 a right triangle.
unsigned Cp437ToUnicode(unsigned char ch);

// The code page 437 byte whose glyph is code point cp, or -1 when there is
// none. Printable ASCII stands for itself, so U+0020 is byte 0x20, not 0.
int Cp437FromUnicode(unsigned cp);

// Decodes the UTF-8 character at text[*at] (length bytes in all) and moves
// *at past it. Returns 0xFFFFFFFF for a malformed or cut-off sequence.
unsigned Utf8Next(const char *text, unsigned long length, unsigned long *at);

// Stores the UTF-8 bytes of ch's glyph in out (room for 3). Returns the count.
// Byte 0 shows as a blank, 0xFE as a small square, 0x10 as a right triangle.
int Cp437ToUtf8(unsigned char ch, char *out);

// Stores length bytes of code page 437 text as UTF-8 in out, followed by the
// bytes of lineEnd: a line for a log. out has room for 3 * length bytes and
// the line end. Returns the count stored.
int Cp437LineToUtf8(const char *text, int length, const char *lineEnd, char *out);

#endif

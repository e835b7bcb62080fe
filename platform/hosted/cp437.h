// Code page 437 glyphs as UTF-8 and as Unicode, for terminals, consoles and
// readable screen dumps.
#ifndef EMUSHIFT_PLATFORM_HOSTED_CP437_H
#define EMUSHIFT_PLATFORM_HOSTED_CP437_H

// Stores the UTF-8 bytes of ch's glyph in out (room for 3). Returns the count.
// Byte 0 shows as a blank, 0xFE as a small square, 0x10 as a right triangle.
int Cp437ToUtf8(unsigned char ch, char *out);

// The Unicode code point of ch's glyph, as a console that takes UTF-16 cells
// shows it (same glyphs as Cp437ToUtf8).
unsigned Cp437ToUnicode(unsigned char ch);

// The code page 437 byte whose glyph is code point cp, or fallback when no
// byte shows it. A blank gives byte 0x20.
unsigned char Cp437FromUnicode(unsigned cp, unsigned char fallback);

#endif

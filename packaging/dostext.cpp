// dostext: turns a UTF-8 text with LF line ends into a DOS text file, code
// page 437 with CR LF line ends, for the DOS release archive. Fails on a
// character that code page 437 has no glyph for, so nothing is lost quietly.
// Usage: dostext IN OUT
#include <stdio.h>

#include <string>

#include "platform/hosted/cp437.h"

// The code page 437 byte whose glyph is code point cp, or -1. Printable
// ASCII stands for itself; the control bytes' glyphs are looked up last,
// so that a character with two bytes takes the printable one.
static int Cp437Byte(unsigned cp) {
    if (cp >= 0x20 && cp < 0x7F) return (int)cp;
    for (int b = 0x7F; b < 0x100; ++b)
        if (Cp437ToUnicode((unsigned char)b) == cp) return b;
    for (int b = 0x01; b < 0x20; ++b)
        if (Cp437ToUnicode((unsigned char)b) == cp) return b;
    return -1;
}

// Decodes one UTF-8 character at text[*at]; 0xFFFFFFFF when malformed.
static unsigned NextCodePoint(const std::string &text, size_t *at) {
    unsigned char lead = (unsigned char)text[(*at)++];
    int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
    if (more < 0) return 0xFFFFFFFFu;
    unsigned cp = more == 0 ? lead : lead & (more == 1 ? 0x1Fu : 0x0Fu);
    for (int i = 0; i < more; ++i) {
        if (*at >= text.size() || ((unsigned char)text[*at] & 0xC0) != 0x80) return 0xFFFFFFFFu;
        cp = (cp << 6) | ((unsigned char)text[(*at)++] & 0x3Fu);
    }
    return cp;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: dostext IN OUT\n");
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    std::string text;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, in)) > 0)
        text.append(block, got);
    fclose(in);

    std::string dos;
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        unsigned cp = NextCodePoint(text, &at);
        if (cp == '\n') {
            dos += "\r\n";
            ++line;
            continue;
        }
        int b = cp == 0xFFFFFFFFu ? -1 : Cp437Byte(cp);
        if (b < 0) {
            fprintf(stderr, "%s:%d: no code page 437 glyph for U+%04X\n", argv[1], line, cp);
            return 1;
        }
        dos += (char)b;
    }
    FILE *out = fopen(argv[2], "wb");
    if (!out || fwrite(dos.data(), 1, dos.size(), out) != dos.size() || fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}

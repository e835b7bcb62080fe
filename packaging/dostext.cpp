// dostext: turns a UTF-8 text with LF line ends into a DOS text file, code
// page 437 with CR LF line ends, for the DOS release archive. Fails on a
// character that code page 437 has no glyph for, so nothing is lost quietly.
// Usage: dostext IN OUT
#include <stdio.h>

#include <string>

#include "platform/hosted/cp437.h"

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
    for (unsigned long at = 0; at < text.size();) {
        unsigned cp = Utf8Next(text.data(), text.size(), &at);
        if (cp == '\n') {
            dos += "\r\n";
            ++line;
            continue;
        }
        int b = cp == 0xFFFFFFFFu ? -1 : Cp437FromUnicode(cp);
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

// The DOS wildcard rule on 8.3 names, shared by the hosted file services.
#include "platform/hosted/dos_names.h"

#include <string.h>

// Splits an 8.3 name into its blank-padded 11 characters; false when the
// name is not 8.3 (empty base, long parts, a second dot, a bad character).
static bool SplitDosName(const char *name, char padded[11], bool wildcards) {
    memset(padded, ' ', 11);
    int part = 0, length = 0;
    for (const char *p = name; *p != 0; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c == '.') {
            if (part == 1 || length == 0) return false;
            part = 1;
            length = 0;
            continue;
        }
        if (c <= ' ' || strchr("\"+,/:;<=>[\\]|", c) != 0) return false;
        if (!wildcards && (c == '?' || c == '*')) return false;
        int room = part == 0 ? 8 : 3;
        if (c == '*') {
            while (length < room)
                padded[part * 8 + length++] = '?';
            continue;
        }
        if (length == room) return false;
        padded[part * 8 + length++] = (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return !(part == 0 && length == 0);
}

bool DosNameMatches(const char *pattern, const char *name) {
    char want[11], have[11];
    if (!SplitDosName(pattern, want, true) || !SplitDosName(name, have, false)) return false;
    for (int i = 0; i < 11; ++i)
        if (want[i] != '?' && want[i] != have[i]) return false;
    return true;
}

// The DOS wildcard rule on 8.3 names and the listing order of the hosted
// searches, shared by the hosted file services.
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

bool OrderedSearchStart(OrderedSearch *search, const char *pattern) {
    search->active = search->hasLast = false;
    if (strlen(pattern) >= sizeof search->pattern) return false;
    strcpy(search->pattern, pattern);
    search->active = true;
    return true;
}

bool OrderedSearchStep(OrderedSearch *search) {
    search->found = false;
    return search->active;
}

// True when (time, name) lists before (otherTime, otherName).
static bool ListsBefore(long long time, const char *name, long long otherTime,
                        const char *otherName) {
    if (time != otherTime) return time < otherTime;
    return strcmp(name, otherName) < 0;
}

void OrderedSearchOffer(OrderedSearch *search, long long time, const char *name) {
    // An 8.3 name fits; DosNameMatches refuses every longer one.
    if (strlen(name) >= sizeof search->best) return;
    if (search->hasLast && !ListsBefore(search->lastTime, search->name, time, name)) return;
    if (search->found && !ListsBefore(time, name, search->bestTime, search->best)) return;
    search->found = true;
    search->bestTime = time;
    strcpy(search->best, name);
}

const char *OrderedSearchNext(OrderedSearch *search) {
    if (!search->found) {
        search->active = false;
        return 0;
    }
    search->hasLast = true;
    search->lastTime = search->bestTime;
    strcpy(search->name, search->best);
    return search->name;
}

// The DOS wildcard rule on 8.3 names and the order matches are listed in,
// for the hosted targets' searches.
#ifndef EMUSHIFT_PLATFORM_HOSTED_DOS_NAMES_H
#define EMUSHIFT_PLATFORM_HOSTED_DOS_NAMES_H

// True when name is a DOS 8.3 name that the DOS wildcard pattern matches:
// "?" matches any one character of the blank-padded 8-character base or
// 3-character extension, "*" the rest of its part; letters in any case.
bool DosNameMatches(const char *pattern, const char *name);

// A search over a directory that keeps no order a DOS search could use:
// matches are listed oldest first by time of last change, then by name in
// byte order, so the newest drop file comes last and wins, as the entry a
// DOS directory gained last would. Each step lists the directory anew and
// offers every ordinary file whose name matches; the least one after the
// match given last is the next.
struct OrderedSearch {
    bool active;
    bool hasLast;
    long long lastTime;
    char pattern[16];
    char name[13]; // the match given last, spelt as the directory holds it
    // The step under way.
    bool found;
    long long bestTime;
    char best[13];
};

// Starts a search for pattern; false (and no search) when it is too long.
bool OrderedSearchStart(OrderedSearch *search, const char *pattern);

// Starts a step: true when the search still runs and the directory is to
// be listed, each ordinary file whose name matches given to OrderedSearchOffer.
bool OrderedSearchStep(OrderedSearch *search);

// Offers a listed ordinary file, name matched by DosNameMatches against
// search->pattern, time its time of last change in any unit that grows.
void OrderedSearchOffer(OrderedSearch *search, long long time, const char *name);

// Ends a step: the next match's name (valid until the next step), or 0 and
// the search ended when no file was offered that lists after the last one.
const char *OrderedSearchNext(OrderedSearch *search);

#endif

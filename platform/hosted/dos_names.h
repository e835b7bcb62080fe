// The DOS wildcard rule on 8.3 names, for the hosted targets' searches.
#ifndef EMUSHIFT_PLATFORM_HOSTED_DOS_NAMES_H
#define EMUSHIFT_PLATFORM_HOSTED_DOS_NAMES_H

// True when name is a DOS 8.3 name that the DOS wildcard pattern matches:
// "?" matches any one character of the blank-padded 8-character base or
// 3-character extension, "*" the rest of its part; letters in any case.
bool DosNameMatches(const char *pattern, const char *name);

#endif

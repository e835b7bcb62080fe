// One listing of the current directory for the whole of a run on a POSIX
// host: taken at the run's first look once it holds the directory's lock,
// then kept as the run's own changes leave it, so that every search and
// every name looked up is served without another scan of the directory.
#ifndef EMUSHIFT_PLATFORM_HOSTED_DIR_LISTING_H
#define EMUSHIFT_PLATFORM_HOSTED_DIR_LISTING_H

#include <stddef.h>

#include "platform/hosted/dos_names.h"

// From here the listing may serve: the run holds the lock on the directory
// open as directory (kept open for the rest of the process), so that no
// other run changes it, and it assumes what a BBS does: it writes the drop
// file before the batch runs EMUSHIFT, not while a run is at work.
void ListingAllow(int directory);

// The directory as the run holds it open, or -1 before ListingAllow.
int ListingDirectory();

// Looks name (of 12 characters at most) up regardless of case, as
// Resolve does: its own spelling first, then the first the listing holds.
// Returns 1 with actual filled when there, 0 when not, -1 when the listing
// cannot tell (not allowed yet, the directory unreadable, or more names
// than it keeps), and the caller looks itself.
int ListingResolve(const char *name, char *actual, size_t capacity);

// True when the listing has looked at name (as the directory spells it)
// since the run last changed it, and found an ordinary file.
bool ListingSawFile(const char *name);

// Offers search every ordinary file whose name matches its pattern, with
// its time of last change, as a step of a listing would. Returns 1 when
// done, 0 when a name could not be looked at (the search is then unsure),
// -1 when the listing cannot serve.
int ListingOffer(OrderedSearch *search);

// What the run did to a name (as the directory spells it): made it or gave
// it a second name (added), wrote to it (changed: its time is looked at
// again when needed), deleted it, or renamed it over whatever to was.
void ListingAdded(const char *name);
void ListingChanged(const char *name);
void ListingRemoved(const char *name);
void ListingRenamed(const char *from, const char *to);

#endif

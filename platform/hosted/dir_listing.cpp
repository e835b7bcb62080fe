// The run's one listing of its directory, and its upkeep through the run's
// own changes.
#include "platform/hosted/dir_listing.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// Names of 8.3 length only: no other can match a pattern or be one the
// program looks up. A directory with more of them than fit is listed as
// before, a look at a time.
enum { kEntries = 128, kNameBytes = 13 };

struct Entry {
    char name[kNameBytes];
    bool looked;  // regular and time are known
    bool regular; // an ordinary file, a link counting by its target
    long long time;
};

static Entry entries[kEntries];
static int count;
static int directoryFd = -1;

enum ListingState { kNotAllowed, kAllowed, kTaken, kUnusable };
static ListingState state = kNotAllowed;

void ListingAllow(int directory) {
    directoryFd = directory;
    state = kAllowed;
}

int ListingDirectory() {
    return directoryFd;
}

// Takes the listing at the first look; false when it cannot serve.
static bool Taken() {
    if (state != kAllowed) return state == kTaken;
    state = kUnusable;
    // The lock's own handle, so that the directory is opened once a run.
    int fd = dup(directoryFd);
    if (fd < 0) return false;
    DIR *dir = fdopendir(fd);
    if (dir == 0) {
        close(fd);
        return false;
    }
    // The lock's handle was opened for this and has read nothing.
    bool whole = true;
    count = 0;
    for (;;) {
        errno = 0;
        struct dirent *listed = readdir(dir);
        if (listed == 0) {
            whole = errno == 0;
            break;
        }
        size_t length = strlen(listed->d_name);
        if (length >= kNameBytes || strcmp(listed->d_name, ".") == 0 ||
            strcmp(listed->d_name, "..") == 0)
            continue;
        if (count == kEntries) {
            whole = false;
            break;
        }
        memcpy(entries[count].name, listed->d_name, length + 1);
        entries[count++].looked = false;
    }
    closedir(dir);
    if (whole) state = kTaken;
    return whole;
}

static Entry *Find(const char *name) {
    for (int i = 0; i < count; ++i)
        if (strcmp(entries[i].name, name) == 0) return &entries[i];
    return 0;
}

int ListingResolve(const char *name, char *actual, size_t capacity) {
    if (strlen(name) >= kNameBytes || strlen(name) >= capacity || !Taken()) return -1;
    const Entry *found = Find(name);
    for (int i = 0; found == 0 && i < count; ++i)
        if (strcasecmp(entries[i].name, name) == 0) found = &entries[i];
    if (found == 0) return 0;
    strcpy(actual, found->name);
    return 1;
}

// Fills in what a search needs of entry; false when it could not be looked
// at (a name that is gone, or a link that leads nowhere, is no file).
static bool Look(Entry *entry) {
    if (entry->looked) return true;
    struct stat st;
    if (stat(entry->name, &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) return false;
        entry->regular = false;
    } else {
        entry->regular = S_ISREG(st.st_mode);
        entry->time = (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
    }
    entry->looked = true;
    return true;
}

bool ListingSawFile(const char *name) {
    const Entry *entry = state == kTaken ? Find(name) : 0;
    return entry != 0 && entry->looked && entry->regular;
}

int ListingOffer(OrderedSearch *search) {
    if (!Taken()) return -1;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        Entry *entry = &entries[i];
        if (!DosNameMatches(search->pattern, entry->name)) continue;
        if (!Look(entry)) {
            result = 0;
            continue;
        }
        if (entry->regular) OrderedSearchOffer(search, entry->time, entry->name);
    }
    return result;
}

void ListingAdded(const char *name) {
    if (state != kTaken) return;
    Entry *entry = Find(name);
    if (entry == 0 && strlen(name) < kNameBytes && count < kEntries) {
        entry = &entries[count++];
        strcpy(entry->name, name);
    }
    // A name the listing cannot hold leaves it unsure: from here each look
    // is the directory's own.
    if (entry == 0) state = kUnusable;
    if (entry != 0) entry->looked = false;
}

void ListingChanged(const char *name) {
    Entry *entry = state == kTaken ? Find(name) : 0;
    if (entry != 0) entry->looked = false;
}

void ListingRemoved(const char *name) {
    Entry *entry = state == kTaken ? Find(name) : 0;
    if (entry != 0) *entry = entries[--count];
}

void ListingRenamed(const char *from, const char *to) {
    if (state != kTaken) return;
    ListingRemoved(to);
    Entry *entry = Find(from);
    if (entry == 0 || strlen(to) >= kNameBytes) {
        state = kUnusable;
        return;
    }
    // A rename keeps the file's time.
    strcpy(entry->name, to);
}

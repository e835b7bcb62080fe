// The run's one listing of its directory, and its upkeep through the run's
// own changes.
#include "platform/hosted/dir_listing.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// One record of getdents64, as the kernel lays it out.
struct LinuxDirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Keeps a listed name the listing can hold; false when it is full.
static bool Keep(const char *name) {
    size_t length = strlen(name);
    if (length >= kNameBytes || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return true;
    if (count == kEntries) return false;
    memcpy(entries[count].name, name, length + 1);
    entries[count++].looked = false;
    return true;
}

// Takes the listing at the first look; false when it cannot serve.
static bool Taken() {
    if (state != kAllowed) return state == kTaken;
    state = kUnusable;
    // Read straight from the lock's own handle, which was opened for this
    // and has read nothing: the directory is opened once a run, and no
    // directory stream (a second handle, its flags and its buffer) is made.
    union {
        char bytes[2048];
        uint64_t aligned;
    } buffer;
    count = 0;
    for (;;) {
        long got = syscall(SYS_getdents64, directoryFd, buffer.bytes, sizeof buffer.bytes);
        if (got < 0) return false;
        if (got == 0) break;
        for (long at = 0; at < got;) {
            const LinuxDirent64 *listed = (const LinuxDirent64 *)(buffer.bytes + at);
            at += listed->d_reclen;
            if (!Keep(listed->d_name)) return false;
        }
    }
    state = kTaken;
    return true;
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

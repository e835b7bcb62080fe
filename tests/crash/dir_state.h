// A directory as the crash, race and sequence tests lay it out and judge it:
// every entry by its exact name with its bytes, permission bits, owner, time
// and links; the scratch space on tmpfs they run in, and the workers
// (threads, or processes where the work forks) that share their points out.
#ifndef EMUSHIFT_TESTS_CRASH_DIR_STATE_H
#define EMUSHIFT_TESTS_CRASH_DIR_STATE_H

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// One directory entry.
struct DirEntry {
    std::string bytes;    // a file's contents, or where a symbolic link points
    bool symlink = false; // a symbolic link, never followed
    std::string sameAs;   // a second name of this entry (a hard link), by name
    mode_t mode = 0600;   // permission bits
    uid_t uid = 0;        // owner and group; laid out only by root
    gid_t gid = 0;
    long long mtime = 0; // last change in nanoseconds; 0 lays out kLaidOutNs
};

// Entries by their exact names.
using DirState = std::map<std::string, DirEntry>;

// The time every file is laid out with unless it says otherwise
// (2024-06-01 12:00:00 UTC, in nanoseconds), the same as the scenario table's.
extern const long long kLaidOutNs;

// A plain file of bytes, owned by the caller's user, at the fixed time.
DirEntry FileEntry(const std::string &bytes, mode_t mode = 0600);

// A second name (a hard link) of the entry name.
DirEntry SecondNameOf(const std::string &name);

// Creates every entry of state in dir, which exists and is empty: files with
// their bits, owner (when run as root) and time; links after the files.
void LayOutDir(const std::string &dir, const DirState &state);

// Reads every entry of dir back. Hard links name the entry first in order
// that shares their file in sameAs (that entry's own sameAs stays empty).
DirState ReadDir(const std::string &dir);

// What differs between want and have, one line a difference; "" when alike.
// Times count only with checkTimes, permission bits only with checkModes.
std::string DirDifference(const DirState &want, const DirState &have, bool checkTimes = true,
                          bool checkModes = true);

// The entry's bytes (a second name's are its file's), or "" with *found
// false when the state has no such name.
std::string BytesOf(const DirState &state, const std::string &name, bool *found = nullptr);

// A short listing of a state (names, sizes, the start of each file), for
// failure messages.
std::string Describe(const DirState &state);

// A scratch directory on tmpfs (/dev/shm, else /tmp), or in root where one
// is given (a network share's mount), removed with all it holds at the end.
class ShmDir {
  public:
    explicit ShmDir(const std::string &prefix, const std::string &root = "");
    ~ShmDir();
    ShmDir(const ShmDir &) = delete;
    ShmDir &operator=(const ShmDir &) = delete;
    const std::string &path() const {
        return path_;
    }

  private:
    std::string path_;
};

// Directories of each worker thread under one ShmDir, made at the start:
// Dir(worker, what) for any of "work", "spare" and "scratch". Where
// EMUSHIFT_CRASH_WORK names a directory (the FUSE lane's mount), the
// program's own, "work" and "spare", are made in it instead; "scratch" (the
// traces, what a run wrote) stays on tmpfs. LayOutDir, ReadDir and EmptyDir
// then reach them through EMUSHIFT_CRASH_SOURCE, the directory the mount
// passes through to, where one is named.
class Workspaces {
  public:
    explicit Workspaces(const std::string &prefix, const std::string &parent = "");
    std::string Dir(int worker, const char *what) const;
    bool ok() const {
        return !root_.path().empty() && !work_.path().empty();
    }

  private:
    ShmDir root_, work_;
};

// Permission bits in octal, for messages.
std::string Octal(mode_t mode);

// Empties dir (which stays), whatever permissions its entries have.
void EmptyDir(const std::string &dir);

// Calls work(index, worker) for every index below count, spread over as many
// threads as the machine has processors (EMUSHIFT_CRASH_THREADS sets another
// number); worker tells the threads apart (0 up), for their scratch files.
// Returns once every call has.
void ParallelFor(size_t count, const std::function<void(size_t index, int worker)> &work);

// The number of workers ParallelFor and ParallelReports use.
int WorkerCount();

// What the work on one index of ParallelReports found: for the figures, the
// points tried, the next commands judged, the runs made for them and the
// different directories judged; and every problem, naming its point.
struct WorkReport {
    long points = 0, checks = 0, runs = 0, states = 0;
    std::vector<std::string> problems;
};

// As ParallelFor, but each worker is a process forked before any thread is
// started, so that the work may fork in turn: a child forked from a process
// with threads can stop for good on a lock (the sanitizers' allocator's)
// that another thread held. Returns every index's report, in order.
std::vector<WorkReport>
ParallelReports(size_t count, const std::function<WorkReport(size_t index, int worker)> &work);

#endif

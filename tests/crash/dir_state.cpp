// Laying out, reading back and comparing directories; tmpfs scratch space;
// the worker threads.
#include "dir_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "scenario.h"

// Turns a directory into a map of entries that can be compared, lays such a map out on disk again,
// and shares test work among threads or processes. A test typically lays a state out in an empty
// directory, runs a program there, reads back what is left and asks DirDifference how it departs
// from the state wanted. LayOutDir, ReadDir and EmptyDir first pass their path through Direct, so
// callers give the path as the program sees it. Workspaces keeps the workers' directories apart,
// while both parallel functions hand out indexes from one atomic counter, so no index is taken
// twice.
const long long kLaidOutNs = 1717243200LL * 1000000000LL;

DirEntry FileEntry(const std::string &bytes, mode_t mode) {
    DirEntry entry;
    entry.bytes = bytes;
    entry.mode = mode;
    entry.uid = geteuid();
    entry.gid = getegid();
    entry.mtime = kLaidOutNs;
    return entry;
}

// Mode 0 replaces the default 0600. ReadDir builds its second names here too, so a name laid out
// and one read back carry the same fields.
DirEntry SecondNameOf(const std::string &name) {
    DirEntry entry;
    entry.sameAs = name;
    entry.mode = 0;
    return entry;
}

// Sets the access time and the modification time alike. kLaidOutNs, for one, splits into
// 1717243200 seconds and 0 nanoseconds.
static void SetTime(const std::string &path, long long ns, bool link) {
    struct timespec times[2];
    times[0].tv_sec = (time_t)(ns / 1000000000LL);
    times[0].tv_nsec = (long)(ns % 1000000000LL);
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

// The path by which the tests themselves reach dir: one in the FUSE lane's
// mount (EMUSHIFT_CRASH_WORK) through the directory the mount passes
// through to (EMUSHIFT_CRASH_SOURCE), so that only the program's reads come
// short and the tests' own lay-outs and read-backs cost what they cost on
// tmpfs; any other dir as it is.
static std::string Direct(const std::string &dir) {
    const char *mount = getenv("EMUSHIFT_CRASH_WORK"), *source = getenv("EMUSHIFT_CRASH_SOURCE");
    if (mount == nullptr || source == nullptr || mount[0] == 0 || source[0] == 0) return dir;
    const std::string in = mount;
    // The prefix must end at a path boundary: with the mount /m/a, the path /m/a/0/work is inside,
    // but /m/ab is not. With the source /s the first becomes /s/0/work.
    bool inside =
        dir.compare(0, in.size(), in) == 0 && (dir.size() == in.size() || dir[in.size()] == '/');
    return inside ? source + dir.substr(in.size()) : dir;
}

void LayOutDir(const std::string &program, const DirState &state) {
    const std::string dir = Direct(program);
    // Two passes, plain files and then links: link() needs its file to exist, and the map's name
    // order may put a second name before the file it shares.
    for (int links = 0; links < 2; ++links)
        for (const auto &named : state) {
            const DirEntry &e = named.second;
            std::string path = dir + "/" + named.first;
            bool isLink = e.symlink || !e.sameAs.empty();
            if (isLink != (links == 1)) continue;
            if (e.symlink) {
                if (symlink(e.bytes.c_str(), path.c_str()) != 0) perror(path.c_str());
                continue;
            }
            if (!e.sameAs.empty()) {
                if (link((dir + "/" + e.sameAs).c_str(), path.c_str()) != 0) perror(path.c_str());
                continue;
            }
            // The order matters: writing changes the modification time, so the time is set last;
            // chown can clear the set-user-ID and set-group-ID bits, so chmod follows it; and a
            // mode without write permission would stop a later write by an ordinary user.
            WriteFileBytes(path, e.bytes);
            if (geteuid() == 0 && chown(path.c_str(), e.uid, e.gid) != 0) perror(path.c_str());
            chmod(path.c_str(), e.mode);
            SetTime(path, e.mtime != 0 ? e.mtime : kLaidOutNs, false);
        }
    // Once more when every file is there: a network share may date a file
    // anew when its server closes it, some time after the close returned
    // (smbnetfs).
    for (const auto &named : state)
        if (!named.second.symlink && named.second.sameAs.empty())
            SetTime(dir + "/" + named.first,
                    named.second.mtime != 0 ? named.second.mtime : kLaidOutNs, false);
}

DirState ReadDir(const std::string &program) {
    const std::string dir = Direct(program);
    DirState state;
    // The first name met for each file, keyed by device and inode, since an inode number is unique
    // only within its device.
    std::map<std::pair<dev_t, ino_t>, std::string> firstName;
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *entry = readdir(d)) {
            std::string name = entry->d_name;
            // A FUSE file system's stand-in for a file removed while open
            // (sshfs), gone once the last handle is let go: the kernel lets
            // a killed run's handles go only after the run has ended.
            if (name.rfind(".fuse_hidden", 0) == 0) continue;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order. Sorting makes the first name of a shared file the same on every
    // reading: of a and b sharing one file, b is always the second name of a.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        DirEntry e;
        // Drops the file type bits and keeps the permissions with the set-user-ID, set-group-ID
        // and sticky bits.
        e.mode = st.st_mode & 07777;
        e.uid = st.st_uid;
        e.gid = st.st_gid;
        e.mtime = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t length = readlink(path.c_str(), target, sizeof target);
            e.symlink = true;
            // readlink adds no terminating zero, so the length it returns bounds the text; a
            // failure (-1) gives an empty target.
            e.bytes.assign(target, length > 0 ? (size_t)length : 0);
        } else {
            auto key = std::make_pair(st.st_dev, st.st_ino);
            auto first = firstName.find(key);
            // A second name has only that to compare: the rest is its file's.
            if (first != firstName.end()) {
                state[name] = SecondNameOf(first->second);
                continue;
            }
            firstName[key] = name;
            // Only regular files are read; a directory or a pipe is kept with empty bytes, as
            // opening a pipe could block.
            if (S_ISREG(st.st_mode)) e.bytes = ReadFileBytes(path);
        }
        state[name] = e;
    }
    return state;
}

std::string BytesOf(const DirState &state, const std::string &name, bool *found) {
    auto entry = state.find(name);
    // One step is enough for a state from ReadDir, where sameAs names an entry that is not itself
    // a second name. If the name it gives is absent, the result is "not found".
    if (entry != state.end() && !entry->second.sameAs.empty())
        entry = state.find(entry->second.sameAs);
    if (found != nullptr) *found = entry != state.end();
    return entry == state.end() ? "" : entry->second.bytes;
}

std::string Octal(mode_t mode) {
    char text[8];
    snprintf(text, sizeof text, "%04o", (unsigned)mode);
    return text;
}

std::string DirDifference(const DirState &want, const DirState &have, bool checkTimes,
                          bool checkModes) {
    std::string problems;
    for (const auto &named : want) {
        const std::string &name = named.first;
        const DirEntry &w = named.second;
        auto found = have.find(name);
        if (found == have.end()) {
            problems += "missing " + name + "\n";
            continue;
        }
        const DirEntry &h = found->second;
        // A second name is only that: its file is compared under its first.
        if (!w.sameAs.empty() || !h.sameAs.empty()) {
            // This also catches a link that was broken: a file that now stands alone has an empty
            // sameAs, and differs from the second name wanted.
            if (w.sameAs != h.sameAs)
                problems +=
                    name + " is a second name of \"" + h.sameAs + "\", want \"" + w.sameAs + "\"\n";
            continue;
        }
        if (w.symlink != h.symlink)
            problems += name + (w.symlink ? " is no longer a link\n" : " became a link\n");
        if (w.bytes != h.bytes) {
            size_t at = 0;
            while (at < w.bytes.size() && at < h.bytes.size() && w.bytes[at] == h.bytes[at])
                ++at;
            // Shows up to 24 bytes before the first difference: one at byte 100 prints bytes 76 to
            // 139 of both. As from never passes the end of the shorter text, substr cannot throw.
            size_t from = at > 24 ? at - 24 : 0;
            problems += name + " holds " + std::to_string(h.bytes.size()) + " bytes, want " +
                        std::to_string(w.bytes.size()) + "; from byte " + std::to_string(from) +
                        " it holds \"" + Escape(h.bytes.substr(from, 64)) + "\", want \"" +
                        Escape(w.bytes.substr(from, 64)) + "\"\n";
        }
        // A symbolic link's own mode, owner and time are not compared; LayOutDir does not set them
        // either.
        if (w.symlink) continue;
        if (checkModes && w.mode != h.mode)
            problems += name + " has mode " + Octal(h.mode) + ", want " + Octal(w.mode) + "\n";
        if (w.uid != h.uid || w.gid != h.gid)
            problems += name + " is owned by " + std::to_string(h.uid) + ":" +
                        std::to_string(h.gid) + ", want " + std::to_string(w.uid) + ":" +
                        std::to_string(w.gid) + "\n";
        if (checkTimes && w.mtime != h.mtime)
            problems += name + " has the time " + std::to_string(h.mtime) + ", want " +
                        std::to_string(w.mtime) + "\n";
    }
    for (const auto &named : have)
        if (!want.count(named.first)) problems += "unexpected " + named.first + "\n";
    return problems;
}

std::string Describe(const DirState &state) {
    std::string text;
    for (const auto &named : state) {
        const DirEntry &e = named.second;
        text += "  " + named.first + (e.symlink ? " -> " + e.bytes : "") +
                (e.sameAs.empty() ? "" : " = " + e.sameAs) + " " + Octal(e.mode) + " " +
                std::to_string(e.bytes.size()) + " bytes";
        if (!e.symlink) text += " \"" + Escape(e.bytes.substr(0, 48)) + "\"";
        text += "\n";
    }
    return text.empty() ? "  (empty)\n" : text;
}

ShmDir::ShmDir(const std::string &prefix, const std::string &root) {
    struct stat st;
    std::string in =
        !root.empty() ? root
        : stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
            ? "/dev/shm"
            : "/tmp";
    std::string name = in + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X's inside name itself. On failure path_ stays empty, which
    // Workspaces::ok() and the destructor test for.
    if (mkdtemp(&name[0]) != 0) path_ = name;
}

ShmDir::~ShmDir() {
    if (path_.empty()) return;
    // rmdir removes only an empty directory, so the contents go first.
    EmptyDir(path_);
    rmdir(path_.c_str());
}

static std::string CrashWorkRoot() {
    const char *root = getenv("EMUSHIFT_CRASH_WORK");
    return root != nullptr ? root : "";
}

// root_ is declared before work_, so its path is ready when work_ is made inside it. Destruction
// runs the other way round, and work_ is gone before root_ is emptied.
Workspaces::Workspaces(const std::string &prefix, const std::string &parent)
    : root_(prefix, parent),
      work_(prefix, CrashWorkRoot().empty() ? root_.path() : CrashWorkRoot()) {
    for (int worker = 0; ok() && worker < WorkerCount(); ++worker)
        for (const char *what : {"work", "spare", "scratch"})
            std::filesystem::create_directories(Dir(worker, what));
}

std::string Workspaces::Dir(int worker, const char *what) const {
    const ShmDir &in = std::string(what) == "scratch" ? root_ : work_;
    return in.path() + "/" + std::to_string(worker) + "/" + what;
}

void EmptyDir(const std::string &program) {
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(Direct(program), ignored)) {
        // Without these bits an ordinary user could not list or empty the directory. Links are
        // left out because is_directory and chmod both follow them, and the target's mode would
        // change.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            chmod(entry.path().c_str(), 0700);
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

int WorkerCount() {
    const char *set = getenv("EMUSHIFT_CRASH_THREADS");
    int count = set != nullptr ? atoi(set) : (int)std::thread::hardware_concurrency();
    // hardware_concurrency may return 0, and atoi gives 0 for text that is no number; both end as
    // one worker.
    return count > 0 ? count : 1;
}

void ParallelFor(size_t count, const std::function<void(size_t index, int worker)> &work) {
    std::atomic<size_t> next(0);
    std::vector<std::thread> threads;
    for (int worker = 0; worker < WorkerCount(); ++worker)
        threads.emplace_back([&, worker] {
            // next++ yields the value before the increment. With count 3 and two workers, 0, 1 and
            // 2 are handed out once each, then each thread draws a number of 3 or more and stops.
            for (size_t i; (i = next++) < count;)
                work(i, worker);
        });
    for (std::thread &thread : threads)
        thread.join();
}

std::vector<WorkReport>
ParallelReports(size_t count, const std::function<WorkReport(size_t index, int worker)> &work) {
    std::vector<WorkReport> reports(count);
    ShmDir results("emushift-reports");
    // The next index to take, shared by the worker processes.
    void *shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (results.path().empty() || shared == MAP_FAILED) return reports;
    // The counter lives in a shared mapping because an ordinary variable would be copied at fork,
    // and every process would then count from 0 by itself.
    std::atomic<size_t> *next = new (shared) std::atomic<size_t>(0);
    std::vector<pid_t> workers;
    // A child inherits unwritten stdio buffers; emptied here, they cannot be printed a second time
    // by a child.
    fflush(stdout);
    fflush(stderr);
    for (int worker = 0; worker < WorkerCount(); ++worker) {
        pid_t child = fork();
        // The workers already started still take every index among them. With none started, the
        // check at the end reports each index.
        if (child < 0) break;
        if (child != 0) {
            workers.push_back(child);
            continue;
        }
        // Each report: "index points checks runs states problems", then each
        // problem's length on a line of its own and its bytes.
        std::string out;
        for (size_t i; (i = (*next)++) < count;) {
            WorkReport r = work(i, worker);
            out += std::to_string(i) + " " + std::to_string(r.points) + " " +
                   std::to_string(r.checks) + " " + std::to_string(r.runs) + " " +
                   std::to_string(r.states) + " " + std::to_string(r.problems.size()) + "\n";
            for (const std::string &problem : r.problems)
                out += std::to_string(problem.size()) + "\n" + problem;
        }
        WriteFileBytes(results.path() + "/" + std::to_string(worker), out);
        // _exit runs no destructors, so a child does not remove the results directory or the
        // caller's workspaces, which the parent still uses.
        _exit(0);
    }
    std::string died;
    for (pid_t child : workers) {
        int status = 0;
        // Every child is waited for before any result is read, since a worker writes its file only
        // after its last index.
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            died += " a worker process ended with wait status " + std::to_string(status) + ";";
    }
    std::vector<bool> seen(count);
    for (size_t worker = 0; worker < workers.size(); ++worker) {
        std::istringstream in(ReadFileBytes(results.path() + "/" + std::to_string(worker)));
        size_t index, problems;
        WorkReport r;
        while (in >> index >> r.points >> r.checks >> r.runs >> r.states >> problems) {
            r.problems.clear();
            for (size_t k = 0; k < problems; ++k) {
                size_t length;
                in >> length;
                // Skips the newline that >> leaves after the length. The length is needed because
                // a problem's text holds newlines of its own.
                in.get();
                std::string problem(length, '\0');
                in.read(&problem[0], (std::streamsize)length);
                r.problems.push_back(problem);
            }
            if (index < count) reports[index] = r, seen[index] = true;
        }
    }
    // A report of all zeros looks like one that never came, so seen tells them apart. An index
    // lost with its worker becomes a problem instead of passing unnoticed.
    for (size_t i = 0; i < count; ++i)
        if (!seen[i])
            reports[i].problems.push_back("index " + std::to_string(i) +
                                          " was never reported:" + died);
    munmap(shared, sizeof(std::atomic<size_t>));
    return reports;
}

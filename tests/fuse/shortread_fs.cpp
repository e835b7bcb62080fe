// The FUSE lane's file system: a directory of the host's shown at the mount
// point, every call passed through to it, except that a read returns at most
// cap bytes. Files open with direct I/O, so that the kernel hands each read
// to the file system and its short answer to the reader as it is, as a FUSE
// file system that streams its data does.
//   shortread_fs SOURCE MOUNTPOINT -o cap=N [other FUSE options]
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

int source = -1;  // the directory passed through
unsigned cap = 1; // bytes a read returns at most

struct Options {
    unsigned cap;
    const char *source;
};
Options options = {1, nullptr};

const fuse_opt kOptions[] = {{"cap=%u", offsetof(Options, cap), 0}, FUSE_OPT_END};

// A path of the mount as one relative to the source directory.
const char *Relative(const char *path) {
    while (*path == '/')
        ++path;
    return *path == 0 ? "." : path;
}

int Result(int result) {
    return result < 0 ? -errno : 0;
}

// Gives what the caller made to the caller, as a kernel file system does.
void Own(int fd, const char *path) {
    fuse_context *caller = fuse_get_context();
    if (fd >= 0)
        (void)!fchown(fd, caller->uid, caller->gid);
    else
        (void)!fchownat(source, Relative(path), caller->uid, caller->gid, AT_SYMLINK_NOFOLLOW);
}

void *Init(fuse_conn_info *, fuse_config *config) {
    // Every call reaches the source: two names of a file, or a change made
    // there, show at once, and an unlinked open file goes at once (not to
    // a hidden name that a listing would show).
    config->use_ino = 1;
    config->nullpath_ok = 1;
    config->hard_remove = 1;
    config->direct_io = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int GetAttr(const char *path, struct stat *st, fuse_file_info *fi) {
    if (fi != nullptr) return Result(fstat((int)fi->fh, st));
    return Result(fstatat(source, Relative(path), st, AT_SYMLINK_NOFOLLOW));
}

int Access(const char *path, int mask) {
    return Result(faccessat(source, Relative(path), mask, 0));
}

int ReadLink(const char *path, char *buffer, size_t size) {
    ssize_t got = readlinkat(source, Relative(path), buffer, size - 1);
    if (got < 0) return -errno;
    buffer[got] = 0;
    return 0;
}

int MakeNode(const char *path, mode_t mode, dev_t device) {
    if (mknodat(source, Relative(path), mode, device) != 0) return -errno;
    Own(-1, path);
    return 0;
}

int MakeDir(const char *path, mode_t mode) {
    if (mkdirat(source, Relative(path), mode) != 0) return -errno;
    Own(-1, path);
    return 0;
}

int Unlink(const char *path) {
    return Result(unlinkat(source, Relative(path), 0));
}

int RemoveDir(const char *path) {
    return Result(unlinkat(source, Relative(path), AT_REMOVEDIR));
}

int SymLink(const char *target, const char *path) {
    if (symlinkat(target, source, Relative(path)) != 0) return -errno;
    Own(-1, path);
    return 0;
}

int Rename(const char *from, const char *to, unsigned int flags) {
    return Result(renameat2(source, Relative(from), source, Relative(to), flags));
}

int Link(const char *from, const char *to) {
    return Result(linkat(source, Relative(from), source, Relative(to), 0));
}

int ChangeMode(const char *path, mode_t mode, fuse_file_info *fi) {
    if (fi != nullptr) return Result(fchmod((int)fi->fh, mode));
    return Result(fchmodat(source, Relative(path), mode, 0));
}

int ChangeOwner(const char *path, uid_t uid, gid_t gid, fuse_file_info *fi) {
    if (fi != nullptr) return Result(fchown((int)fi->fh, uid, gid));
    return Result(fchownat(source, Relative(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char *path, off_t size, fuse_file_info *fi) {
    if (fi != nullptr) return Result(ftruncate((int)fi->fh, size));
    int fd = openat(source, Relative(path), O_WRONLY);
    if (fd < 0) return -errno;
    int result = Result(ftruncate(fd, size));
    close(fd);
    return result;
}

int SetTimes(const char *path, const struct timespec times[2], fuse_file_info *fi) {
    if (fi != nullptr) return Result(futimens((int)fi->fh, times));
    return Result(utimensat(source, Relative(path), times, AT_SYMLINK_NOFOLLOW));
}

int Create(const char *path, mode_t mode, fuse_file_info *fi) {
    int fd = openat(source, Relative(path), fi->flags | O_CREAT, mode);
    if (fd < 0) return -errno;
    Own(fd, path);
    fi->fh = (uint64_t)fd;
    fi->direct_io = 1;
    return 0;
}

int Open(const char *path, fuse_file_info *fi) {
    int fd = openat(source, Relative(path), fi->flags);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    fi->direct_io = 1;
    return 0;
}

// The one change this file system makes: a read is cut to cap bytes.
int Read(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *fi) {
    if (size > cap) size = cap;
    ssize_t got = pread((int)fi->fh, buffer, size, offset);
    return got < 0 ? -errno : (int)got;
}

int Write(const char *, const char *data, size_t size, off_t offset, fuse_file_info *fi) {
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = pwrite((int)fi->fh, data + done, size - done, offset + (off_t)done);
        if (wrote < 0) return done > 0 ? (int)done : -errno;
        done += (size_t)wrote;
    }
    return (int)done;
}

int StatFs(const char *, struct statvfs *st) {
    return Result(fstatvfs(source, st));
}

int Flush(const char *, fuse_file_info *) {
    return 0;
}

int Release(const char *, fuse_file_info *fi) {
    close((int)fi->fh);
    return 0;
}

int Sync(const char *, int dataOnly, fuse_file_info *fi) {
    return Result(dataOnly ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

int OpenDir(const char *path, fuse_file_info *fi) {
    int fd = openat(source, Relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -errno;
    DIR *dir = fdopendir(fd);
    if (dir == nullptr) {
        int error = errno;
        close(fd);
        return -error;
    }
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

// The whole listing at once, from its start every time.
int ReadDir(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *fi,
            fuse_readdir_flags) {
    DIR *dir = (DIR *)(uintptr_t)fi->fh;
    rewinddir(dir);
    while (struct dirent *entry = readdir(dir)) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino;
        st.st_mode = (mode_t)(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, (fuse_fill_dir_flags)0) != 0) break;
    }
    return 0;
}

int ReleaseDir(const char *, fuse_file_info *fi) {
    closedir((DIR *)(uintptr_t)fi->fh);
    return 0;
}

int SyncDir(const char *, int dataOnly, fuse_file_info *fi) {
    int fd = dirfd((DIR *)(uintptr_t)fi->fh);
    return Result(dataOnly ? fdatasync(fd) : fsync(fd));
}

int TakeArgument(void *, const char *arg, int key, fuse_args *) {
    // The first word that is no option is the source; the rest go to FUSE.
    if (key == FUSE_OPT_KEY_NONOPT && options.source == nullptr) {
        options.source = arg;
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &options, kOptions, TakeArgument) != 0) return 1;
    if (options.source == nullptr || options.cap == 0) {
        fprintf(stderr, "usage: %s SOURCE MOUNTPOINT -o cap=N [FUSE options]\n", argv[0]);
        return 1;
    }
    cap = options.cap;
    source = open(options.source, O_RDONLY | O_DIRECTORY);
    if (source < 0) {
        perror(options.source);
        return 1;
    }
    fuse_operations ops;
    memset(&ops, 0, sizeof ops);
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.access = Access;
    ops.readlink = ReadLink;
    ops.mknod = MakeNode;
    ops.mkdir = MakeDir;
    ops.unlink = Unlink;
    ops.rmdir = RemoveDir;
    ops.symlink = SymLink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChangeMode;
    ops.chown = ChangeOwner;
    ops.truncate = Truncate;
    ops.utimens = SetTimes;
    ops.create = Create;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.flush = Flush;
    ops.release = Release;
    ops.fsync = Sync;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.releasedir = ReleaseDir;
    ops.fsyncdir = SyncDir;
    int status = fuse_main(args.argc, args.argv, &ops, nullptr);
    fuse_opt_free_args(&args);
    return status;
}

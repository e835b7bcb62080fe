// The lines a hosted run lock (Linux, Windows) gives when the run may not
// go on; DOS, which runs one program at a time, takes no lock and has none.
#ifndef EMUSHIFT_PLATFORM_HOSTED_RUN_LOCK_H
#define EMUSHIFT_PLATFORM_HOSTED_RUN_LOCK_H

// Another run held the directory for all of the wait.
extern const char kRunLockHeld[]; // " ooops, another EMUSHIFT is at work in this directory!"
// The host could not lock the directory at all (a file system without
// locks, an NFS mount without its lock daemon): never taken for a free run.
extern const char kRunLockRefused[]; // " ooops, couldn't lock the directory!"

#endif

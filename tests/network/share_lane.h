// The network lane's servers and mounts: a private sshd on a port of
// 127.0.0.1 (its own host key, authorised key, config and pid file) with an
// sshfs mount of a directory it serves, and a private smbd (its own
// smb.conf and directories, 127.0.0.1 only) with an smbnetfs mount of its
// share. Every server and FUSE client is a child of the test process,
// ended by its id when the lane stops and killed by the kernel should the
// test process die first.
#ifndef EMUSHIFT_TESTS_NETWORK_SHARE_LANE_H
#define EMUSHIFT_TESTS_NETWORK_SHARE_LANE_H

#include <sys/types.h>

#include <string>
#include <vector>

// One network share, mounted.
struct Share {
    std::string name;   // "sshfs", "smbnetfs"
    std::string mount;  // a directory of the share, seen through its FUSE mount
    std::string server; // the same directory as the server holds it
    std::string why;    // why the share is not there; "" when it is
};

class ShareLane {
  public:
    // Starts both servers and mounts; each share says why it could not.
    void Start();
    // Unmounts, and ends every process started, by its id.
    void Stop();
    const Share &sshfs() const {
        return sshfs_;
    }
    const Share &smbnetfs() const {
        return smbnetfs_;
    }

  private:
    pid_t Spawn(const std::vector<std::string> &argv, const std::string &log,
                const std::vector<std::string> &env = {});
    bool Mounted(const std::string &dir, double seconds);
    void StartSshfs();
    void StartSmbnetfs();

    std::string root_;
    std::vector<pid_t> pids_;
    std::vector<std::string> mounts_;
    Share sshfs_, smbnetfs_;
};

#endif

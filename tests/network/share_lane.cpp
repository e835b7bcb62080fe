// Starting and stopping the network lane's private servers and mounts.
#include "share_lane.h"

#include <errno.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "scenario.h"

namespace {

// Runs two private file servers and a FUSE client for each, so that tests can reach one directory
// both through a mount and directly on the server's side. Start makes a scratch directory and
// tries the two shares one after the other; a share that cannot be had gets its reason in why, and
// the other is still tried. Spawn notes each child in pids_ and each working mount goes into
// mounts_. Stop works from these lists and root_, so it belongs after Start: it unmounts, ends the
// processes and then removes the scratch tree.
const char kPrefix[] = "emushift-network-";

// Looks in fixed directories, not in PATH, and gives a full path: execv in Spawn searches nothing,
// and sshd insists on being started by an absolute path. An empty result means not installed.
std::string Which(const std::string &name) {
    for (const char *dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
        std::string path = std::string(dir) + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// A port of 127.0.0.1 that nothing listens on now.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    // The port left at zero makes the kernel pick a free one, which getsockname reads back. The
    // socket is closed again so that the server can bind the number; -1 stands for failure.
    if (fd >= 0 && bind(fd, (struct sockaddr *)&address, sizeof address) == 0 &&
        getsockname(fd, (struct sockaddr *)&address, &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

void Pause(double seconds) {
    // Whole seconds and the rest in nanoseconds: 2.5 becomes 2 and 500000000.
    struct timespec pause = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    nanosleep(&pause, nullptr);
}

// The FUSE mounts under /tmp that a lane left when it died (their client
// is gone: the mount answers ENOTCONN) are unmounted, so that they hold
// nothing up; another lane's live mounts are left alone.
void UnmountLeftovers() {
    std::ifstream mounts("/proc/mounts");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        struct stat st;
        // rfind from position 0 is a test for the prefix. The order matters: errno means something
        // only right after stat has failed.
        if (point.rfind(std::string("/tmp/") + kPrefix, 0) == 0 && stat(point.c_str(), &st) != 0 &&
            errno == ENOTCONN)
            CommandOutput("fusermount3 -uz '" + point + "' 2>&1");
    }
}

} // namespace

// The parent gets the child's pid, or -1 if fork failed, and only a real pid is kept for Stop. The
// child never returns from here: it becomes the program or leaves through _exit, which skips the
// exit handlers and buffered output it inherited from the test process.
pid_t ShareLane::Spawn(const std::vector<std::string> &argv, const std::string &log,
                       const std::vector<std::string> &env) {
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t parent = getpid();
    pid_t child = fork();
    if (child != 0) {
        if (child > 0) pids_.push_back(child);
        return child;
    }
    // Dies with the test process, however that ends; in a session of its
    // own, so that a server's signal to its process group (smbd's, as it
    // stops) reaches no test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come; the changed
    // parent pid shows that case.
    if (getppid() != parent) _exit(126);
    setsid();
    int in = open("/dev/null", O_RDONLY);
    // Opened for appending, so that each new try of the sshfs client adds to the same log.
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(120);
    // putenv keeps the pointer it is given, hence the copy. This runs after the fork, so the
    // test's own environment stays as it was.
    for (const std::string &setting : env)
        putenv(strdup(setting.c_str()));
    execv(args[0], args.data());
    _exit(127);
}

// Looks at least once, so 0 seconds asks for the state right now. The blanks around dir match a
// whole field, and the file is opened anew each round to see new mounts.
bool ShareLane::Mounted(const std::string &dir, double seconds) {
    for (double waited = 0;; waited += 0.1) {
        std::ifstream mounts("/proc/mounts");
        for (std::string line; std::getline(mounts, line);)
            if (line.find(" " + dir + " ") != std::string::npos) return true;
        if (waited >= seconds) return false;
        Pause(0.1);
    }
}

void ShareLane::StartSshfs() {
    sshfs_.name = "sshfs";
    std::string sshd = Which("sshd"), sshfs = Which("sshfs"), keygen = Which("ssh-keygen");
    if (sshd.empty() || sshfs.empty() || keygen.empty()) {
        sshfs_.why = "openssh-server, openssh-client or sshfs is not installed";
        return;
    }
    std::string dir = root_ + "/ssh", served = root_ + "/ssh-served", mount = root_ + "/ssh-mount";
    mkdir(dir.c_str(), 0700);
    mkdir(served.c_str(), 0755);
    mkdir(mount.c_str(), 0755);
    int port = FreePort();
    CommandOutput(keygen + " -q -t ed25519 -N '' -f " + dir + "/host_key 2>&1");
    CommandOutput(keygen + " -q -t ed25519 -N '' -f " + dir + "/client_key 2>&1");
    CommandOutput("cp " + dir + "/client_key.pub " + dir + "/authorized_keys");
    // The client logs in as the user running the tests, since an sshd without root can open
    // sessions for its own user only.
    struct passwd *me = getpwuid(geteuid());
    std::string user = me != nullptr ? me->pw_name : "root";
    WriteFileBytes(dir + "/sshd_config", "ListenAddress 127.0.0.1\nPort " + std::to_string(port) +
                                             "\nHostKey " + dir + "/host_key\nPidFile " + dir +
                                             "/sshd.pid\nAuthorizedKeysFile " + dir +
                                             "/authorized_keys\nPasswordAuthentication no\n"
                                             "KbdInteractiveAuthentication no\nUsePAM no\n"
                                             "PermitRootLogin prohibit-password\nStrictModes no\n"
                                             "Subsystem sftp internal-sftp\n");
    // sshd wants its privilege separation directory, which only a service
    // start makes.
    if (geteuid() == 0) mkdir("/run/sshd", 0755);
    // With -D sshd stays in the foreground, so the pid Spawn noted is the server itself; -e sends
    // its messages to the log quoted when the mount fails.
    Spawn({sshd, "-D", "-e", "-f", dir + "/sshd_config"}, dir + "/sshd.log");
    // The client: no cached listing (a drop file another run has just
    // written would not be seen), no host key kept.
    std::string options = "port=" + std::to_string(port) + ",IdentityFile=" + dir +
                          "/client_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                          "BatchMode=yes,dir_cache=no";
    // The client may come before sshd listens and give up, so it is started again, up to 50 times.
    // Each try has 2 seconds to mount, and a failed client is killed and reaped before the next
    // uses the same mount point.
    for (int tries = 0; tries < 50 && !Mounted(mount, 0); ++tries) {
        pid_t client = Spawn({sshfs, "-f", "-o", options, user + "@127.0.0.1:" + served, mount},
                             dir + "/sshfs.log");
        if (Mounted(mount, 2)) break;
        kill(client, SIGKILL);
        waitpid(client, nullptr, 0);
        Pause(0.2);
    }
    if (!Mounted(mount, 0)) {
        sshfs_.why = "sshfs did not mount: " + ReadFileBytes(dir + "/sshfs.log") +
                     ReadFileBytes(dir + "/sshd.log");
        return;
    }
    mounts_.push_back(mount);
    sshfs_.mount = mount;
    sshfs_.server = served;
}

void ShareLane::StartSmbnetfs() {
    smbnetfs_.name = "smbnetfs";
    std::string smbd = Which("smbd"), smbnetfs = Which("smbnetfs");
    if (smbd.empty() || smbnetfs.empty()) {
        smbnetfs_.why = "samba or smbnetfs is not installed";
        return;
    }
    if (geteuid() != 0) {
        smbnetfs_.why = "smbd runs as root only";
        return;
    }
    std::string dir = root_ + "/smb", served = root_ + "/smb-served", mount = root_ + "/smb-mount",
                home = root_ + "/smb-home";
    // The order counts, as mkdir makes one level only: root's subdirectories first, then .smb
    // inside home.
    for (const std::string &made : {dir, served, mount, home, home + "/.smb"})
        mkdir(made.c_str(), 0755);
    for (const char *part : {"private", "lock", "state", "cache", "pid", "log", "ncalrpc"})
        mkdir((dir + "/" + part).c_str(), 0755);
    // mkdir's mode is cut by the umask, chmod's is not.
    chmod(served.c_str(), 0777);
    int port = FreePort();
    struct passwd *me = getpwuid(geteuid());
    std::string conf =
        "[global]\n  workgroup = WORKGROUP\n  netbios name = EMUSHIFTLANE\n"
        "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n  disable netbios = yes\n"
        "  smb ports = " +
        std::to_string(port) + "\n  private dir = " + dir +
        "/private\n"
        "  lock directory = " +
        dir + "/lock\n  state directory = " + dir +
        "/state\n"
        "  cache directory = " +
        dir + "/cache\n  pid directory = " + dir +
        "/pid\n"
        "  ncalrpc dir = " +
        dir + "/ncalrpc\n  log file = " + dir +
        "/log/log.%m\n"
        "  passdb backend = tdbsam:" +
        dir +
        "/private/passdb.tdb\n  map to guest = Bad User\n"
        "  server role = standalone server\n  load printers = no\n  printing = bsd\n"
        "  printcap name = /dev/null\n  disable spoolss = yes\n"
        "[node]\n  path = " +
        served +
        "\n  read only = no\n  guest ok = yes\n"
        "  force user = " +
        (me != nullptr ? me->pw_name : "root") + "\n";
    WriteFileBytes(dir + "/smb.conf", conf);
    Spawn({smbd, "--foreground", "--no-process-group", "--debug-stdout", "-d", "1", "-s",
           dir + "/smb.conf"},
          dir + "/smbd.log");
    std::string netfs = "smb_query_browsers \"false\"\nauth \"guest\" \"\"\nhost 127.0.0.1\n";
    WriteFileBytes(home + "/.smb/smbnetfs.conf", netfs);
    chmod((home + "/.smb/smbnetfs.conf").c_str(), 0600);
    WriteFileBytes(home + "/.smb/smb.conf", "[global]\n  client min protocol = SMB2\n");
    chmod((home + "/.smb/smb.conf").c_str(), 0600);
    // HOME points the client at the .smb directory written above instead of the user's own.
    Spawn({smbnetfs, "-f", "-o", "log_file=" + dir + "/smbnetfs.log", mount}, dir + "/smbnetfs.out",
          {"HOME=" + home});
    std::string share = mount + "/127.0.0.1:" + std::to_string(port) + "/node";
    // The share answers once smbd listens.
    struct stat st;
    bool ready = false;
    for (int tries = 0; tries < 100 && !ready; ++tries) {
        // Before the mount is there the path would be looked up in the plain directory, so Mounted
        // is asked first.
        ready = Mounted(mount, 0) && stat(share.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!ready) Pause(0.1);
    }
    if (!ready) {
        smbnetfs_.why = "smbnetfs did not mount the share: " + ReadFileBytes(dir + "/smbd.log") +
                        ReadFileBytes(dir + "/smbnetfs.out");
        return;
    }
    // Stop needs the mount point itself, while the tests work in the share's directory further
    // down.
    mounts_.push_back(mount);
    smbnetfs_.mount = share;
    smbnetfs_.server = served;
}

void ShareLane::Start() {
    UnmountLeftovers();
    std::string name = std::string("/tmp/") + kPrefix + "XXXXXX";
    struct stat st;
    if (mkdtemp(&name[0]) == nullptr) {
        sshfs_.why = smbnetfs_.why = "no scratch directory";
        return;
    }
    // Set only once mkdtemp has made the directory, because Stop deletes whatever root_ names.
    root_ = name;
    if (stat("/dev/fuse", &st) != 0 || Which("fusermount3").empty()) {
        sshfs_.why = smbnetfs_.why = "no FUSE here (/dev/fuse or fusermount3 missing)";
        return;
    }
    StartSshfs();
    StartSmbnetfs();
}

void ShareLane::Stop() {
    // Mounts go first, while their clients still run. Any output from fusermount3 counts as
    // failure and brings the lazy unmount, which also works on a busy mount.
    for (const std::string &mount : mounts_)
        if (!CommandOutput("fusermount3 -u '" + mount + "' 2>&1").empty())
            CommandOutput("fusermount3 -uz '" + mount + "' 2>&1");
    mounts_.clear();
    // All are signalled before any is waited for, so they shut down side by side.
    for (pid_t pid : pids_)
        kill(pid, SIGTERM);
    for (pid_t pid : pids_) {
        int status;
        bool ended = false;
        // About 5 seconds for each process (50 pauses of 0.1), then SIGKILL, after which the wait
        // may block because the end is certain.
        for (int tries = 0; tries < 50 && !ended; ++tries) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) Pause(0.1);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    pids_.clear();
    if (!root_.empty()) CommandOutput("rm -rf '" + root_ + "'");
    // With the lists and root_ empty, a second Stop does nothing.
    root_.clear();
}

// Starts QEMU in a process group of its own with COM1 on its standard
// output and its monitor on a socket of a scratch directory, and watches
// both until it exits or its deadline passes.
#include "qemu_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "batch_cases.h"
#include "scenario.h"

std::string QemuProgram() {
    const char *set = getenv("EMUSHIFT_QEMU");
    if (set != nullptr && *set != 0) return access(set, X_OK) == 0 ? set : "";
    int status = -1;
    std::string path = CommandOutput("command -v qemu-system-i386", &status);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return status == 0 ? path : "";
}

// Connects to the monitor's socket at path; -1 until QEMU has made it.
static int ConnectMonitor(const std::string &path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, (struct sockaddr *)&address, sizeof address) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// The screen of a machine still running, through its monitor: the text
// page at B800h and the cursor the BIOS keeps at 0:0450h, as FormatScreen
// shows it; "" when the monitor does not answer within a second.
static std::string ScreenText(const std::string &monitor, const std::string &dir) {
    int fd = -1;
    for (double start = Now(); fd < 0 && Now() - start < 1; usleep(10000))
        fd = ConnectMonitor(monitor);
    if (fd < 0) return "";
    // Quoted, or the monitor would read the size and a path as a division.
    const std::string commands = "pmemsave 0xb8000 4000 \"" + dir + "/cells\"\n" +
                                 "pmemsave 0x450 2 \"" + dir + "/cursor\"\n";
    std::string reply;
    bool sent = write(fd, commands.data(), commands.size()) == (ssize_t)commands.size();
    // A prompt on connecting, and one after each command.
    for (double start = Now(); sent && Now() - start < 1; usleep(10000)) {
        char block[256];
        ssize_t got;
        while ((got = read(fd, block, sizeof block)) > 0)
            reply.append(block, (size_t)got);
        size_t prompts = 0;
        for (size_t at = 0; (at = reply.find("(qemu)", at)) != std::string::npos; ++at)
            ++prompts;
        if (prompts >= 3) break;
    }
    close(fd);
    const std::string cells = ReadFileBytes(dir + "/cells"),
                      cursor = ReadFileBytes(dir + "/cursor");
    ScreenCapture screen;
    if (cells.size() != (size_t)(screen.rows * screen.cols * 2)) return "";
    for (size_t i = 0; i < cells.size(); i += 2) {
        screen.chars.push_back((unsigned char)cells[i]);
        screen.attrs.push_back((unsigned char)cells[i + 1]);
    }
    if (cursor.size() == 2) {
        screen.cursorCol = (unsigned char)cursor[0];
        screen.cursorRow = (unsigned char)cursor[1];
    }
    return FormatScreen(screen);
}

QemuResult RunQemu(const QemuMachine &machine) {
    QemuResult result;
    const std::string qemu = QemuProgram();
    if (qemu.empty()) {
        result.log = "no qemu-system-i386";
        return result;
    }
    ScratchDir scratch("emushift-qemu", "EMUSHIFT_KEEP_QEMU");
    if (scratch.path().empty()) {
        result.log = "cannot make a scratch directory";
        return result;
    }
    const std::string monitor = scratch.path() + "/monitor", logPath = scratch.path() + "/log";
    // A plain PC with a VGA (the screen dump reads its text memory), no
    // network, no sound, no display, the clock at a fixed start.
    std::vector<std::string> args = {qemu,
                                     "-machine",
                                     "pc,accel=tcg",
                                     "-m",
                                     "4",
                                     "-nodefaults",
                                     "-vga",
                                     "std",
                                     "-display",
                                     "none",
                                     "-no-reboot",
                                     "-rtc",
                                     "base=2024-06-01T12:00:00",
                                     "-boot",
                                     "a",
                                     "-device",
                                     "isa-debug-exit,iobase=0xf4,iosize=0x01",
                                     "-serial",
                                     "stdio",
                                     "-monitor",
                                     "unix:" + monitor + ",server=on,wait=off",
                                     "-drive",
                                     "file=" + machine.floppy +
                                         ",if=floppy,index=0,format=raw,readonly=on"};
    if (!machine.floppyB.empty()) {
        args.push_back("-drive");
        args.push_back("file=" + machine.floppyB + ",if=floppy,index=1,format=raw,cache=unsafe");
    }
    for (size_t i = 0; i < machine.disks.size(); ++i) {
        args.push_back("-drive");
        args.push_back("file=" + machine.disks[i] + ",if=ide,index=" + std::to_string(i) +
                       ",format=raw,cache=unsafe");
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.log = "cannot make a pipe";
        return result;
    }
    const double start = Now();
    pid_t pid = StartInGroup(args, {}, out[1], logPath);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        result.log = "cannot fork";
        return result;
    }
    result.started = true;
    int monitorFd = -1;
    // One key press at a time: the monitor's prompt says the last is done,
    // so that none is still queued once the program has ended.
    bool pressing = false, monitorBusy = true;
    std::string monitorText;
    double lastPress = 0, windowOpened = 0;
    int status = 0;
    bool open = true;
    for (;;) {
        struct pollfd p = {out[0], POLLIN, 0};
        if (open && poll(&p, 1, 10) > 0) {
            char block[256];
            ssize_t got = read(out[0], block, sizeof block);
            if (got <= 0) {
                open = false;
            } else {
                for (ssize_t i = 0; i < got; ++i) {
                    if (block[i] == 'G') {
                        pressing = machine.breaks;
                        windowOpened = Now();
                        result.opened = windowOpened - start;
                    }
                    if (block[i] == 'D') {
                        pressing = false;
                        result.closed = Now() - start;
                    }
                }
                result.serial.append(block, (size_t)got);
            }
        } else if (!open) {
            usleep(10000);
        }
        if (machine.breaks && monitorFd < 0) monitorFd = ConnectMonitor(monitor);
        if (monitorFd >= 0) {
            char reply[512];
            ssize_t got;
            while ((got = read(monitorFd, reply, sizeof reply)) > 0)
                monitorText.append(reply, (size_t)got);
            if (monitorText.find("(qemu)") != std::string::npos) {
                monitorBusy = false;
                monitorText.clear();
            }
        }
        if (pressing && !monitorBusy && Now() - windowOpened >= machine.breakDelay &&
            Now() - lastPress > 0.05) {
            // Held for 10 ms, as a quick press is.
            static const char kBreak[] = "sendkey ctrl-pause 10\n";
            if (write(monitorFd, kBreak, sizeof kBreak - 1) > 0) {
                ++result.breaksSent;
                monitorBusy = true;
            }
            lastPress = Now();
        }
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.finished = WIFEXITED(status);
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (Now() - start > machine.timeoutSeconds) {
            if (monitorFd >= 0) close(monitorFd);
            monitorFd = -1;
            result.screen = ScreenText(monitor, scratch.path());
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // What COM1 got after the last poll.
    char block[256];
    ssize_t got;
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while ((got = read(out[0], block, sizeof block)) > 0)
        result.serial.append(block, (size_t)got);
    close(out[0]);
    if (monitorFd >= 0) close(monitorFd);
    result.seconds = Now() - start;
    result.log = ReadFileBytes(logPath);
    return result;
}

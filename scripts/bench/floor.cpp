// The benchmark's floor: the least a crash-safe /I must do, and nothing else
// (no checks, messages or directory scans): the original's data synced, the
// save file linked as a second name of the drop file and the directory
// synced, the new text (line 10's leading 3 made a 1, as /I does to the
// sample) written into a file of its own and synced, renamed over the drop
// file, the directory synced. Plain C apart from the file's extension, so
// that it is built with the Linux program's compiler, libc and link.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static char text[1 << 16];

int main(void) {
    int dir = open(".", O_RDONLY | O_DIRECTORY);
    int drop = open("DORINFO1.DEF", O_RDONLY);
    if (dir < 0 || drop < 0 || fsync(drop) != 0) return 1;
    if (link("DORINFO1.DEF", "DORINFO1.$$$") != 0 || fsync(dir) != 0) return 1;
    ssize_t length = read(drop, text, sizeof text);
    close(drop);
    if (length < 0) return 1;
    int line = 1;
    for (ssize_t i = 0; i < length; ++i)
        if (text[i] == '\n' && ++line == 10 && i + 1 < length && text[i + 1] == '3')
            text[i + 1] = '1';
    int work = open("DORINFO1.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (work < 0 || write(work, text, (size_t)length) != length || fsync(work) != 0) return 1;
    close(work);
    if (rename("DORINFO1.TMP", "DORINFO1.DEF") != 0 || fsync(dir) != 0) return 1;
    return 0;
}

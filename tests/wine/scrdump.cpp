// scrdump.exe: writes the console's window to SCREEN.BIN in the current
// directory for the Wine tests, in the form SCRDUMP.COM gives in DOSBox:
// rows, columns, cursor row and column (one byte each), then every cell as
// code page 437 character and attribute, row by row.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/hosted/cp437.h"

enum { kMaxCols = 255 };
static CHAR_INFO line[kMaxCols];
static unsigned char bytes[2 * kMaxCols];

static bool WriteAll(HANDLE file, const unsigned char *data, DWORD length) {
    DWORD wrote = 0;
    return WriteFile(file, data, length, &wrote, 0) && wrote == length;
}

int main() {
    HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return 3;
    SMALL_RECT window = info.srWindow;
    int rows = window.Bottom - window.Top + 1, cols = window.Right - window.Left + 1;
    if (rows > 255 || cols > kMaxCols) return 3;
    HANDLE file =
        CreateFileA("SCREEN.BIN", GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return 2;
    unsigned char head[4] = {(unsigned char)rows, (unsigned char)cols,
                             (unsigned char)(info.dwCursorPosition.Y - window.Top),
                             (unsigned char)(info.dwCursorPosition.X - window.Left)};
    bool ok = WriteAll(file, head, sizeof head);
    COORD size = {(SHORT)cols, 1}, origin = {0, 0};
    for (int r = 0; r < rows && ok; ++r) {
        SMALL_RECT rect = {window.Left, (SHORT)(window.Top + r), window.Right,
                           (SHORT)(window.Top + r)};
        ok = ReadConsoleOutputW(console, line, size, origin, &rect) != 0;
        for (int c = 0; c < cols && ok; ++c) {
            int ch = Cp437FromUnicode(line[c].Char.UnicodeChar);
            bytes[2 * c] = (unsigned char)(ch < 0 ? '?' : ch);
            bytes[2 * c + 1] = (unsigned char)line[c].Attributes;
        }
        if (ok) ok = WriteAll(file, bytes, (DWORD)(2 * cols));
    }
    return CloseHandle(file) && ok ? 0 : 2;
}

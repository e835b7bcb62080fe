// The cell model mirrored to the console with the console API: cells go out
// as UTF-16 characters (code page 437 glyphs, whatever the console's code
// page) with the DOS attribute byte, whose 16 colours are the console's 16.
#include "platform/windows/console_screen.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/hosted/cp437.h"
#include "platform/hosted/screen_model.h"
#include "platform/os.h"

static struct {
    bool open;                                    // console is the active screen buffer
    HANDLE console;                               // CONOUT$, whatever standard output is
    bool stdoutToo;                               // standard output is the same console
    SHORT top, left;                              // the window's place in the buffer
    unsigned bells;                               // bells rung so far
    ScreenCell shown[EMU_MAX_ROWS][EMU_MAX_COLS]; // what the console holds
    CHAR_INFO line[EMU_MAX_COLS];
} con;

// One row of the window: the buffer's rectangle for row r.
static SMALL_RECT RowRect(int r) {
    SMALL_RECT rect;
    rect.Left = con.left;
    rect.Top = (SHORT)(con.top + r);
    rect.Right = (SHORT)(con.left + Screen.cols - 1);
    rect.Bottom = rect.Top;
    return rect;
}

// Reads the window's cells into the model and the mirror, one row per call
// (the console refuses large rectangles).
static void ReadWindow() {
    COORD size = {(SHORT)Screen.cols, 1}, origin = {0, 0};
    for (int r = 0; r < Screen.rows; ++r) {
        SMALL_RECT rect = RowRect(r);
        if (!ReadConsoleOutputW(con.console, con.line, size, origin, &rect)) continue;
        for (int c = 0; c < Screen.cols; ++c) {
            // A character code page 437 cannot show reads back as "?".
            int ch = Cp437FromUnicode(con.line[c].Char.UnicodeChar);
            ScreenCell cell = {(unsigned char)(ch < 0 ? '?' : ch),
                               (unsigned char)con.line[c].Attributes};
            Screen.cells[r][c] = cell;
            con.shown[r][c] = cell;
        }
    }
}

void ConsoleScreenStart() {
    int rows = 25, cols = 80;
    CONSOLE_SCREEN_BUFFER_INFO info;
    con.console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
    con.open = con.console != INVALID_HANDLE_VALUE;
    if (con.open && !GetConsoleScreenBufferInfo(con.console, &info)) {
        CloseHandle(con.console);
        con.open = false;
    }
    if (con.open) {
        rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        cols = info.srWindow.Right - info.srWindow.Left + 1;
        con.top = info.srWindow.Top;
        con.left = info.srWindow.Left;
        DWORD mode;
        con.stdoutToo = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    }
    ScreenReset(rows, cols);
    if (!con.open) return;
    ReadWindow();
    // A cursor outside the window (scrolled away from) goes to its edge.
    int row = info.dwCursorPosition.Y - con.top, col = info.dwCursorPosition.X - con.left;
    Screen.row = row < 0 ? 0 : (row >= Screen.rows ? Screen.rows - 1 : row);
    Screen.col = col < 0 ? 0 : (col >= Screen.cols ? Screen.cols - 1 : col);
}

bool ConsoleScreenIsStdout() {
    return con.stdoutToo;
}

// ---- The log: the choice of os.h (the line itself is os_windows.cpp's) ---------

bool ScreenUnseen() {
    return !con.open;
}

void ConsoleScreenSync() {
    if (!con.open) return;
    for (; con.bells != Screen.bells; ++con.bells) {
        // The console's own bell: BEL through processed output moves nothing.
        DWORD wrote;
        WriteConsoleW(con.console, L"\a", 1, &wrote, 0);
    }
    COORD size = {(SHORT)Screen.cols, 1}, origin = {0, 0};
    for (int r = 0; r < Screen.rows; ++r) {
        bool same = true;
        for (int c = 0; c < Screen.cols && same; ++c)
            same = Screen.cells[r][c].ch == con.shown[r][c].ch &&
                   Screen.cells[r][c].attr == con.shown[r][c].attr;
        if (same) continue;
        for (int c = 0; c < Screen.cols; ++c) {
            con.line[c].Char.UnicodeChar = (WCHAR)Cp437ToUnicode(Screen.cells[r][c].ch);
            con.line[c].Attributes = Screen.cells[r][c].attr;
            con.shown[r][c] = Screen.cells[r][c];
        }
        SMALL_RECT rect = RowRect(r);
        WriteConsoleOutputW(con.console, con.line, size, origin, &rect);
    }
    COORD cursor = {(SHORT)(con.left + Screen.col), (SHORT)(con.top + Screen.row)};
    SetConsoleCursorPosition(con.console, cursor);
}

// ---- Screen: the sync of os.h (the direct path is screen_direct.cpp) --------

void VideoSync() {
    ConsoleScreenSync();
}

// The Windows screen: the cell model shown in the console's screen buffer.
// The screen is the buffer's visible window, at the console's own size.
#ifndef EMUSHIFT_PLATFORM_WINDOWS_CONSOLE_SCREEN_H
#define EMUSHIFT_PLATFORM_WINDOWS_CONSOLE_SCREEN_H

// Opens the console and reads its window into the model: size, cells and
// cursor, so the attribute under the cursor is the console's. Without a
// console (a service) the model is a blank 80x25 screen nobody sees.
void ConsoleScreenStart();

// True when standard output is this console rather than a file, pipe or NUL.
bool ConsoleScreenIsStdout();

// Makes the console show the model: the rows that changed, the bells rung
// since the last sync, and the cursor.
void ConsoleScreenSync();

#endif

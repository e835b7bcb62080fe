// The console writer: coloured text at the cursor with DOS console rules for
// bell, backspace, line feed, carriage return, wrap and scroll.
#ifndef EMUSHIFT_FRAME_CONSOLE_H
#define EMUSHIFT_FRAME_CONSOLE_H

// On: cells go straight into video memory. Off: through the BIOS video
// service. On at start; the DESQview probe may turn it off.
extern bool DirectVideo;

// Takes the text attribute from the cell under the cursor, blink bit cleared.
// Called once, before anything is written.
void ConsoleStart();

// Blanks the screen in the current attribute and homes the cursor.
void ConsoleClear();

// Sets the foreground colour (0 to 15); the background stays.
void ConsoleSetColour(int colour);

// Writes length bytes at the cursor, starting from the screen's cursor and
// leaving the screen's cursor where the text ended.
void ConsoleWrite(const char *bytes, int length);

#endif

// A text screen of character cells with attributes and a cursor: what the
// hosted targets keep in place of video memory, mirrored or dumped from here.
#ifndef EMUSHIFT_PLATFORM_HOSTED_SCREEN_MODEL_H
#define EMUSHIFT_PLATFORM_HOSTED_SCREEN_MODEL_H

#include "emuconf.h"

struct ScreenCell {
    unsigned char ch;
    unsigned char attr;
};

struct ScreenModel {
    int rows, cols;
    int row, col;     // the cursor
    unsigned scrolls; // lines scrolled up since start, for mirrors to follow
    unsigned clears;  // whole-screen blanks since start
    unsigned bells;   // bells rung
    ScreenCell cells[EMU_MAX_ROWS][EMU_MAX_COLS];
};

extern ScreenModel Screen;

// Sets the size (clamped to the model's room), blanks every cell of that
// size in attribute 07 and homes the cursor. Nothing may read a cell
// outside the size.
void ScreenReset(int rows, int cols);

// Scrolls the whole screen up by lines, blanking in attr; 0 blanks it all.
void ScreenScrollUp(int lines, unsigned char attr);

// Writes length bytes as the BIOS teletype does (the path DOS's console
// device takes): bell, backspace, LF, CR, or a glyph that keeps the cell's
// attribute, with wrap and scroll.
void ScreenTeletype(const char *data, int length);

#endif

// The BIOS side of the screen for the hosted targets: cursor, attribute,
// write-at-cursor, scroll and bell, all on the cell model. Each target adds
// its own sync, and a mode query and direct path (screen_direct.cpp for
// Linux and Windows, os_test.cpp for the test platform).
#include "platform/hosted/screen_model.h"
#include "platform/os.h"

void VideoGetCursor(int *row, int *col) {
    *row = Screen.row;
    *col = Screen.col;
}

void VideoSetCursor(int row, int col) {
    Screen.row = row;
    Screen.col = col;
}

unsigned char VideoAttrAtCursor() {
    return Screen.cells[Screen.row][Screen.col].attr;
}

void VideoBiosWriteCell(unsigned char ch, unsigned char attr) {
    Screen.cells[Screen.row][Screen.col] = {ch, attr};
}

void VideoBiosScrollUp(int lines, unsigned char attr) {
    ScreenScrollUp(lines, attr);
}

void VideoBell() {
    ++Screen.bells;
}

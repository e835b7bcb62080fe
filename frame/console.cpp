// The console writer's rules, written once for every target: the platform
// only stores cells, scrolls, rings and moves the cursor.
#include "frame/console.h"

#include "platform/os.h"

bool DirectVideo = true;

static unsigned char currentAttr = 0x07;

void ConsoleStart() {
    currentAttr = (unsigned char)(VideoAttrAtCursor() & 0x7F);
}

void ConsoleClear() {
    VideoBiosScrollUp(0, currentAttr);
    VideoSetCursor(0, 0);
    VideoSync();
}

void ConsoleSetColour(int colour) {
    currentAttr = (unsigned char)((currentAttr & 0x70) | (colour & 0x0F));
}

void ConsoleWrite(const char *bytes, int length) {
    VideoMode mode;
    VideoQueryMode(&mode);
    // In a graphics mode there is no video memory of cells to write into.
    bool direct = DirectVideo && mode.text;
    int row, col;
    VideoGetCursor(&row, &col);
    for (int i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)bytes[i];
        switch (c) {
        case 7: VideoBell(); break;
        case 8:
            if (col > 0) --col;
            break;
        case 10: ++row; break;
        case 13: col = 0; break;
        default:
            if (direct) {
                VideoPokeCell(row, col, c, currentAttr);
            } else {
                VideoSetCursor(row, col);
                VideoBiosWriteCell(c, currentAttr);
            }
            if (++col >= mode.cols) {
                col = 0;
                ++row;
            }
            break;
        }
        if (row >= mode.rows) {
            if (direct)
                VideoPokeScrollUp(currentAttr);
            else
                VideoBiosScrollUp(1, currentAttr);
            row = mode.rows - 1;
        }
    }
    VideoSetCursor(row, col);
    VideoSync();
}

// The cell model's own operations; the console writer's rules are not here,
// only what the BIOS does for a teletype write and a window scroll.
#include "platform/hosted/screen_model.h"

ScreenModel Screen;

void ScreenReset(int rows, int cols) {
    Screen.rows = rows < 1 ? 1 : (rows > EMU_MAX_ROWS ? EMU_MAX_ROWS : rows);
    Screen.cols = cols < 1 ? 1 : (cols > EMU_MAX_COLS ? EMU_MAX_COLS : cols);
    Screen.row = 0;
    Screen.col = 0;
    // Only the cells of the screen's size: every reader stays inside it, and
    // the rest of the room (some 50 KB) is never touched, so never paged in.
    for (int r = 0; r < Screen.rows; ++r)
        for (int c = 0; c < Screen.cols; ++c)
            Screen.cells[r][c] = {' ', 0x07};
}

void ScreenScrollUp(int lines, unsigned char attr) {
    if (lines <= 0 || lines >= Screen.rows) {
        lines = Screen.rows;
        ++Screen.clears;
    } else {
        Screen.scrolls += (unsigned)lines;
    }
    for (int r = 0; r < Screen.rows; ++r)
        for (int c = 0; c < Screen.cols; ++c)
            Screen.cells[r][c] =
                r + lines < Screen.rows ? Screen.cells[r + lines][c] : ScreenCell{' ', attr};
}

static void TeletypeByte(unsigned char c) {
    switch (c) {
    case 7: ++Screen.bells; return;
    case 8:
        if (Screen.col > 0) --Screen.col;
        return;
    case 10: ++Screen.row; break;
    case 13: Screen.col = 0; return;
    default:
        Screen.cells[Screen.row][Screen.col].ch = c;
        if (++Screen.col >= Screen.cols) {
            Screen.col = 0;
            ++Screen.row;
        }
        break;
    }
    if (Screen.row >= Screen.rows) {
        // The new bottom line takes the attribute of the cell under the cursor.
        ScreenScrollUp(1, Screen.cells[Screen.rows - 1][Screen.col].attr);
        Screen.row = Screen.rows - 1;
    }
}

void ScreenTeletype(const char *data, int length) {
    for (int i = 0; i < length; ++i)
        TeletypeByte((unsigned char)data[i]);
}

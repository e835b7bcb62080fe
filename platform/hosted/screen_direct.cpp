// The direct path of the hosted targets whose screen is always a text
// screen (Linux, Windows): the mode is the cell model's size, and cells and
// scrolls go straight into the model. The test platform has its own, with a
// graphics mode.
#include "platform/hosted/screen_model.h"
#include "platform/os.h"

void VideoQueryMode(VideoMode *mode) {
    mode->rows = Screen.rows;
    mode->cols = Screen.cols;
    mode->text = true;
}

void VideoPokeCell(int row, int col, unsigned char ch, unsigned char attr) {
    Screen.cells[row][col].ch = ch;
    Screen.cells[row][col].attr = attr;
}

void VideoPokeScrollUp(unsigned char attr) {
    ScreenScrollUp(1, attr);
}

// render_screen: draws one screen dump as a PNG.
// Usage: render_screen FONT DUMP OUT.png [all|used]
// DUMP is SCRDUMP.COM's SCREEN.BIN or a golden screen file; "used" (the
// default) keeps the rows down to the last one in use, "all" every row.
#include <stdio.h>

#include <string>

#include "screen_png.h"

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: render_screen FONT DUMP OUT.png [all|used]\n");
        return 2;
    }
    VgaFont font;
    std::string error;
    if (!LoadVgaFont(argv[1], &font, &error)) {
        fprintf(stderr, "render_screen: %s\n", error.c_str());
        return 1;
    }
    ScreenCapture screen;
    if (!ReadScreenFile(argv[2], &screen)) {
        fprintf(stderr, "render_screen: %s is not a screen dump\n", argv[2]);
        return 1;
    }
    bool all = argc == 5 && std::string(argv[4]) == "all";
    WriteFileBytes(argv[3], EncodePng(RenderScreen(screen, font, all ? 0 : UsedRows(screen))));
    return 0;
}

// The console writer's rules on the test platform's cell model: bell,
// backspace, a bare LF, CR, wrap at the right edge and scroll at the bottom,
// the same with DirectVideo on and off and in a graphics mode.
#include <gtest/gtest.h>

#include <string>

#include "frame/console.h"
#include "platform/hosted/screen_model.h"
#include "platform/test/test_host.h"

namespace {

struct WriterCase {
    const char *name;
    int startRow, startCol;
    std::string bytes;
    int endRow, endCol;
    unsigned bells;
    int scrolls;
    // A cell that must hold a glyph afterwards: row, col, character.
    int cellRow, cellCol;
    char cell;
};

const WriterCase kCases[] = {
    {"plain text moves right", 0, 0, "AB", 0, 2, 0, 0, 0, 1, 'B'},
    {"bell rings and stays", 3, 5, "\a", 3, 5, 1, 0, 3, 5, ' '},
    {"backspace moves left", 2, 4, "\b\bX", 2, 3, 0, 0, 2, 2, 'X'},
    {"backspace stops at the left column", 2, 0, "\bY", 2, 1, 0, 0, 2, 0, 'Y'},
    {"bare LF keeps the column", 1, 7, "\nZ", 2, 8, 0, 0, 2, 7, 'Z'},
    {"CR goes to the left column", 1, 7, "\rQ", 1, 1, 0, 0, 1, 0, 'Q'},
    {"CR LF starts the next line", 1, 7, "\r\nQ", 2, 1, 0, 0, 2, 0, 'Q'},
    {"right edge wraps", 0, 79, "WV", 1, 1, 0, 0, 1, 0, 'V'},
    {"last cell wraps and scrolls", 24, 79, "W", 24, 0, 0, 1, 23, 79, 'W'},
    {"LF on the bottom line scrolls", 24, 3, "K\n", 24, 4, 0, 1, 23, 3, 'K'},
    {"glyphs 0xFE and 0x10 are cells", 0, 0, "\xFE\x10", 0, 2, 0, 0, 0, 1, '\x10'},
};

class ConsoleWriterTest : public testing::TestWithParam<std::tuple<WriterCase, int>> {};

// Mode 0: DirectVideo on; 1: off (BIOS); 2: on, but in a graphics mode.
TEST_P(ConsoleWriterTest, FollowsTheRules) {
    const WriterCase &c = std::get<0>(GetParam());
    int mode = std::get<1>(GetParam());
    TestHost = TestHostSettings();
    TestHost.graphicsMode = mode == 2;
    DirectVideo = mode != 1;
    ScreenReset(25, 80);
    Screen.cells[0][40].ch = 'T'; // on the top line, to see it scroll away
    ConsoleStart();
    ConsoleSetColour(12);
    Screen.row = c.startRow;
    Screen.col = c.startCol;
    unsigned scrollsBefore = Screen.scrolls;
    ConsoleWrite(c.bytes.data(), (int)c.bytes.size());
    EXPECT_EQ(c.endRow, Screen.row) << c.name;
    EXPECT_EQ(c.endCol, Screen.col) << c.name;
    EXPECT_EQ(c.bells, Screen.bells) << c.name;
    EXPECT_EQ(c.scrolls, (int)(Screen.scrolls - scrollsBefore)) << c.name;
    EXPECT_EQ(c.cell, (char)Screen.cells[c.cellRow][c.cellCol].ch) << c.name;
    if (c.cell != ' ') {
        EXPECT_EQ(0x0C, Screen.cells[c.cellRow][c.cellCol].attr) << c.name;
    }
    EXPECT_EQ(c.scrolls ? ' ' : 'T', (char)Screen.cells[0][40].ch) << c.name;
    Screen.bells = 0;
}

std::string CaseName(const testing::TestParamInfo<std::tuple<WriterCase, int>> &info) {
    static const char *const kModes[] = {"_direct", "_bios", "_graphics"};
    std::string name;
    for (const char *p = std::get<0>(info.param).name; *p != 0; ++p)
        name += isalnum((unsigned char)*p) ? *p : '_';
    return name + kModes[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Rules, ConsoleWriterTest,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(0, 1, 2)),
                         CaseName);

TEST(ConsoleColour, KeepsTheBackgroundAndClearsBlink) {
    TestHost = TestHostSettings();
    DirectVideo = true;
    ScreenReset(25, 80);
    Screen.cells[0][0].attr = 0x9E; // blinking yellow on blue under the cursor
    ConsoleStart();
    ConsoleSetColour(10);
    ConsoleWrite("A", 1);
    EXPECT_EQ(0x1A, Screen.cells[0][0].attr);
    ConsoleClear();
    EXPECT_EQ(0x1A, Screen.cells[24][79].attr);
    EXPECT_EQ(0, Screen.row);
    EXPECT_EQ(0, Screen.col);
}

} // namespace

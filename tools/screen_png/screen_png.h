// Pictures of text screens: a screen dump (the golden-screen text or
// SCRDUMP.COM's SCREEN.BIN) drawn with a code page 437 VGA console font in
// the 16 DOS colours, written as a PNG of 4-bit palette pixels.
#ifndef EMUSHIFT_TOOLS_SCREEN_PNG_H
#define EMUSHIFT_TOOLS_SCREEN_PNG_H

#include <string>
#include <vector>

#include "scenario.h"

// A console font with a glyph for every code page 437 byte, 8 pixels wide.
struct VgaFont {
    int height = 0;
    std::vector<unsigned char> glyphs; // the font's glyphs, height bytes each
    int glyphOf[256] = {};             // the glyph of each code page 437 byte
};

// Reads a PSF 1 or PSF 2 console font (gzipped or not) and finds each code
// page 437 byte's glyph through the font's Unicode table. Fails, with the
// reason in *error, unless the font is 8 pixels wide and has a glyph for
// every byte.
bool LoadVgaFont(const std::string &path, VgaFont *font, std::string *error);

// Pixels of one colour index (0 to 15) each, row by row.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Draws the first rows rows of screen (all when rows is 0): each cell's
// glyph in its foreground colour on its background (attribute bits 4 to 6),
// and the cursor as the underline the BIOS shows.
IndexedImage RenderScreen(const ScreenCapture &screen, const VgaFont &font, int rows);

// The rows a picture of screen needs: down to the last row that is not
// blank, or the cursor's row when that is lower.
int UsedRows(const ScreenCapture &screen);

// A PNG of image in the VGA palette of the 16 DOS colours.
std::string EncodePng(const IndexedImage &image);

// Reads back a PNG that EncodePng wrote. False when bytes are anything else.
bool DecodePng(const std::string &bytes, IndexedImage *image);

// Reads a screen dump: SCREEN.BIN as SCRDUMP.COM writes it, or the text
// form of the golden screen files (FormatScreen), 80 by 25, whose cells get
// the background its "background" line names. False when it is neither.
bool ReadScreenFile(const std::string &path, ScreenCapture *screen);

#endif

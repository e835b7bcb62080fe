// Console fonts from their PSF files, screens drawn cell by cell, and the
// few PNG chunks a palette picture needs, compressed with zlib.
#include "screen_png.h"

#include <stdlib.h>
#include <zlib.h>

#include <map>
#include <sstream>

#include "dosbox_runner.h"
#include "platform/hosted/cp437.h"

// ---- Fonts -------------------------------------------------------------------

static bool ReadGzipFile(const std::string &path, std::string *bytes) {
    gzFile in = gzopen(path.c_str(), "rb"); // reads a plain file as it is
    if (!in) return false;
    char block[8192];
    int got;
    while ((got = gzread(in, block, sizeof block)) > 0)
        bytes->append(block, (size_t)got);
    // gzread gives 0 at the end of the data and a negative number on an error, and both end the
    // loop, so got tells them apart here. gzclose stands first in the test so that the file is
    // closed even after a failed read.
    return gzclose(in) == Z_OK && got == 0;
}

// Puts four bytes together, lowest first: 72 B5 4A 86 gives 0x864AB572. The caller must have
// checked that at + 3 is inside b. The top byte is made unsigned before its shift because a value
// of 0x80 or more would not fit in a signed int.
static unsigned Le32(const std::string &b, size_t at) {
    return (unsigned char)b[at] | (unsigned char)b[at + 1] << 8 | (unsigned char)b[at + 2] << 16 |
           (unsigned)(unsigned char)b[at + 3] << 24;
}

// Both formats fill count, glyphBytes, at and glyphFor, and the shared code at the end checks the
// size and picks the glyphs. *font is written along the way, so after a false return it may be
// half filled and must not be used.
bool LoadVgaFont(const std::string &path, VgaFont *font, std::string *error) {
    std::string b;
    if (!ReadGzipFile(path, &b)) {
        *error = "cannot read " + path;
        return false;
    }
    // Code point to glyph, from the font's Unicode table.
    std::map<unsigned, int> glyphFor;
    size_t count = 0, glyphBytes = 0, at = 0;
    if (b.size() >= 4 && (unsigned char)b[0] == 0x36 && (unsigned char)b[1] == 0x04) {
        // PSF 1: 8 pixels wide, 256 or 512 glyphs, a table of 16-bit
        // entries, each glyph's list ended by 0xFFFF, sequences after 0xFFFE.
        unsigned mode = (unsigned char)b[2];
        font->height = (unsigned char)b[3];
        count = (mode & 1) ? 512 : 256;
        glyphBytes = (size_t)font->height;
        at = 4;
        if (!(mode & 0x06)) {
            *error = path + " has no Unicode table";
            return false;
        }
        // The table follows the last glyph: 256 glyphs of 16 bytes put it at 4 + 4096 = 4100. If
        // the file ends inside the table, both loops stop, and a character left without a glyph is
        // reported by the code page check below.
        size_t table = at + count * glyphBytes;
        for (size_t g = 0; g < count && table + 1 < b.size(); ++g) {
            bool sequence = false;
            for (; table + 1 < b.size(); table += 2) {
                unsigned cp = (unsigned char)b[table] | (unsigned char)b[table + 1] << 8;
                if (cp == 0xFFFF) break;
                // Stays set until the glyph's 0xFFFF, since the code points after the mark stand
                // for combinations and must not claim the glyph singly.
                if (cp == 0xFFFE) sequence = true;
                // When two glyphs list the same code point, the lower glyph number keeps it.
                if (!sequence && !glyphFor.count(cp)) glyphFor[cp] = (int)g;
            }
            // Steps over the 0xFFFF that ended this glyph's list.
            table += 2;
        }
    } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572u) {
        // PSF 2: a header of its own size, a table of UTF-8 entries, each
        // glyph's list ended by 0xFF, sequences after 0xFE.
        size_t header = Le32(b, 8);
        bool hasTable = Le32(b, 12) & 1;
        count = Le32(b, 16);
        glyphBytes = Le32(b, 20);
        font->height = (int)Le32(b, 24);
        // A width of 8 means one byte for each scan line, which RenderScreen relies on when it
        // reads glyph[y].
        if (Le32(b, 28) != 8 || !hasTable) {
            *error = path + " is not 8 pixels wide with a Unicode table";
            return false;
        }
        at = header;
        // Utf8Next moves this offset on through its pointer, past however many bytes the character
        // takes.
        unsigned long table = at + count * glyphBytes;
        for (size_t g = 0; g < count && table < b.size(); ++g) {
            bool sequence = false;
            while (table < b.size() && (unsigned char)b[table] != 0xFF) {
                // Neither 0xFE nor 0xFF can occur in UTF-8 text, so both marks can be tested for
                // before a character is decoded.
                if ((unsigned char)b[table] == 0xFE) {
                    sequence = true;
                    ++table;
                    continue;
                }
                unsigned cp = Utf8Next(b.data(), b.size(), &table);
                if (!sequence && !glyphFor.count(cp)) glyphFor[cp] = (int)g;
            }
            ++table;
        }
    } else {
        *error = path + " is not a PSF font";
        return false;
    }
    // Must come before the copy below, whose end would otherwise lie beyond the end of b.
    if (font->height <= 0 || b.size() < at + count * glyphBytes) {
        *error = path + " is cut short";
        return false;
    }
    font->glyphs.assign(b.begin() + (long)at, b.begin() + (long)(at + count * glyphBytes));
    for (int c = 0; c < 256; ++c) {
        auto found = glyphFor.find(Cp437ToUnicode((unsigned char)c));
        if (found == glyphFor.end()) {
            char cp[16];
            snprintf(cp, sizeof cp, "U+%04X", Cp437ToUnicode((unsigned char)c));
            *error = path + " has no glyph for code page 437 byte " + std::to_string(c) + " (" +
                     cp + ")";
            return false;
        }
        font->glyphOf[c] = found->second;
    }
    return true;
}

// ---- Drawing -----------------------------------------------------------------

int UsedRows(const ScreenCapture &screen) {
    // Starts from the cursor's row so that the cursor is never cut off. Characters alone decide
    // the rest: a row of spaces or zero bytes counts as blank whatever its attributes. With the
    // cursor in row 2 and text in row 4, used goes from 3 to 5.
    int used = screen.cursorRow + 1;
    for (int r = 0; r < screen.rows; ++r)
        for (int c = 0; c < screen.cols; ++c) {
            size_t i = (size_t)(r * screen.cols + c);
            if (screen.chars[i] != ' ' && screen.chars[i] != 0 && r + 1 > used) used = r + 1;
        }
    // A cursor below the last row would ask for more rows than there are: row 25 of a 25-row
    // screen gives 26, cut back to 25.
    return used > screen.rows ? screen.rows : used;
}

IndexedImage RenderScreen(const ScreenCapture &screen, const VgaFont &font, int rows) {
    if (rows <= 0 || rows > screen.rows) rows = screen.rows;
    IndexedImage image;
    image.width = screen.cols * 8;
    image.height = rows * font.height;
    image.pixels.assign((size_t)image.width * (size_t)image.height, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < screen.cols; ++c) {
            size_t i = (size_t)(r * screen.cols + c);
            // Attribute 0x1E gives foreground 14 on background 1. Bit 7 is masked off and does not
            // change the picture.
            unsigned char fg = screen.attrs[i] & 0x0F, bg = (screen.attrs[i] >> 4) & 0x07;
            const unsigned char *glyph =
                &font.glyphs[(size_t)font.glyphOf[screen.chars[i]] * (size_t)font.height];
            for (int y = 0; y < font.height; ++y) {
                unsigned bits = glyph[y];
                // The cursor as the BIOS sets it up: scan lines 13 and 14.
                if (r == screen.cursorRow && c == screen.cursorCol && y >= font.height - 3 &&
                    y < font.height - 1)
                    bits = 0xFF;
                // Start of this scan line of the cell. With 16-line glyphs and 80 columns, row 1,
                // column 2, y 3 is at 19 * 640 + 16 = 12176.
                unsigned char *out =
                    &image.pixels[(size_t)(r * font.height + y) * (size_t)image.width +
                                  (size_t)c * 8];
                // The glyph's highest bit is its leftmost pixel.
                for (int x = 0; x < 8; ++x)
                    out[x] = (bits & (0x80u >> x)) ? fg : bg;
            }
        }
    return image;
}

// ---- PNG ---------------------------------------------------------------------

static const unsigned char kDosColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
static const char kSignature[] = "\x89PNG\r\n\x1a\n";

static void PutBe32(std::string *out, unsigned value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        *out += (char)((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data, as PNG
// requires. type must have at least four characters.
static void PutChunk(std::string *out, const char *type, const std::string &data) {
    PutBe32(out, (unsigned)data.size());
    std::string body = std::string(type, 4) + data;
    *out += body;
    PutBe32(out, (unsigned)crc32(0, (const Bytef *)body.data(), (uInt)body.size()));
}

// Bytes of one row of 4-bit pixels, with its filter byte.
static size_t RowBytes(int width) {
    // An odd width takes a further half-used byte: 640 pixels need 321 bytes, 5 pixels need 4.
    return 1 + ((size_t)width + 1) / 2;
}

std::string EncodePng(const IndexedImage &image) {
    std::string header;
    PutBe32(&header, (unsigned)image.width);
    PutBe32(&header, (unsigned)image.height);
    header += std::string("\x04\x03\x00\x00\x00", 5); // 4 bits, palette, no interlace
    std::string palette;
    for (const auto &colour : kDosColours)
        palette.append((const char *)colour, 3);

    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw += '\0'; // filter: none
        const unsigned char *row = &image.pixels[(size_t)y * (size_t)image.width];
        // The left pixel goes in the high half: 14 then 1 becomes 0xE1. Pixels must be 0 to 15, or
        // the right one would spill into its neighbour. An odd last pixel is paired with 0.
        for (int x = 0; x < image.width; x += 2)
            raw += (char)(row[x] << 4 | (x + 1 < image.width ? row[x + 1] : 0));
    }
    // compressBound gives the largest size the result can have; compress2 then puts the real size
    // in packedSize, and the resize drops the unused tail.
    uLongf packedSize = compressBound((uLong)raw.size());
    std::string packed(packedSize, '\0');
    compress2((Bytef *)&packed[0], &packedSize, (const Bytef *)raw.data(), (uLong)raw.size(), 9);
    packed.resize(packedSize);

    std::string png(kSignature, 8);
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "PLTE", palette);
    PutChunk(&png, "IDAT", packed);
    PutChunk(&png, "IEND", "");
    return png;
}

bool DecodePng(const std::string &bytes, IndexedImage *image) {
    if (bytes.compare(0, 8, std::string(kSignature, 8)) != 0) return false;
    std::string packed, header;
    // Twelve bytes is the smallest chunk: length, type and checksum around no data.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        unsigned length = (unsigned)(unsigned char)bytes[at] << 24 |
                          (unsigned char)bytes[at + 1] << 16 | (unsigned char)bytes[at + 2] << 8 |
                          (unsigned char)bytes[at + 3];
        std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size()) return false;
        std::string data = bytes.substr(at + 8, length);
        if (type == "IHDR") header = data;
        // Image data may be split over several chunks that form one zlib stream, so they are
        // joined before unpacking.
        if (type == "IDAT") packed += data;
        if (type == "IEND") break;
        at += 12 + length;
    }
    if (header.size() != 13 || header.compare(8, 5, std::string("\x04\x03\x00\x00\x00", 5)) != 0)
        return false;
    image->width = (int)((unsigned char)header[2] << 8 | (unsigned char)header[3]);
    image->height = (int)((unsigned char)header[6] << 8 | (unsigned char)header[7]);
    size_t rowBytes = RowBytes(image->width);
    std::string raw(rowBytes * (size_t)image->height, '\0');
    // Unpacking must fill raw exactly: uncompress fails if the data does not fit, and the size
    // comparison catches data that is too short.
    uLongf rawSize = (uLongf)raw.size();
    if (uncompress((Bytef *)&raw[0], &rawSize, (const Bytef *)packed.data(),
                   (uLong)packed.size()) != Z_OK ||
        rawSize != raw.size())
        return false;
    image->pixels.assign((size_t)image->width * (size_t)image->height, 0);
    for (int y = 0; y < image->height; ++y) {
        const char *row = &raw[(size_t)y * rowBytes];
        if (row[0] != 0) return false; // EncodePng filters no row
        for (int x = 0; x < image->width; ++x) {
            unsigned char two = (unsigned char)row[1 + x / 2];
            image->pixels[(size_t)y * (size_t)image->width + (size_t)x] =
                (x & 1) ? two & 0x0F : two >> 4;
        }
    }
    return true;
}

// ---- Screen dumps ------------------------------------------------------------

// The golden text form: "cursor R C", then "row NN |text|" and
// "attr NN |digits|" pairs, and perhaps "background B".
static bool ParseScreenText(const std::string &text, ScreenCapture *screen) {
    // Starts as a blank screen in light grey on black, so rows the text leaves out, and the ends
    // of short ones, keep these values.
    screen->rows = 25;
    screen->cols = 80;
    screen->chars.assign(25 * 80, ' ');
    screen->attrs.assign(25 * 80, 0x07);
    std::istringstream in(text);
    std::string line;
    int background = 0;
    while (std::getline(in, line)) {
        int row = 0;
        if (sscanf(line.c_str(), "cursor %d %d", &screen->cursorRow, &screen->cursorCol) == 2)
            continue;
        if (sscanf(line.c_str(), "background %d", &background) == 1) continue;
        // Taking the first and the last bar lets the cells themselves contain bars.
        size_t open = line.find('|'), close = line.rfind('|');
        if (open == std::string::npos || close <= open) return false;
        if (sscanf(line.c_str() + 5, "%d", &row) != 1 || row < 0 || row >= 25) return false;
        std::string cells = line.substr(open + 1, close - open - 1);
        size_t at = (size_t)row * 80;
        // Both labels are five characters long, "row" being padded with two blanks, so the row
        // number is read from the same place in either.
        if (line.compare(0, 5, "row  ") == 0) {
            // i counts bytes and at counts cells, which differ as soon as a character takes more
            // than one byte. Cells past column 80 are ignored.
            for (unsigned long i = 0; i < cells.size() && at < (size_t)(row + 1) * 80;) {
                int b = Cp437FromUnicode(Utf8Next(cells.data(), cells.size(), &i));
                if (b < 0) return false;
                screen->chars[at++] = (unsigned char)b;
            }
        } else if (line.compare(0, 5, "attr ") == 0) {
            // One hexadecimal digit for each cell, giving the foreground: E is 14.
            for (size_t i = 0; i < cells.size() && i < 80; ++i)
                screen->attrs[at + i] = (unsigned char)strtol(cells.substr(i, 1).c_str(), 0, 16);
        } else {
            return false;
        }
    }
    // Done after the last line is read, so the background line may stand anywhere. Foreground 0x0E
    // with background 1 becomes 0x1E.
    for (unsigned char &attr : screen->attrs)
        attr = (unsigned char)((attr & 0x0F) | (background & 0x07) << 4);
    return true;
}

// The text form is known by its opening word, so its cursor line must come first. Anything else,
// an empty file included, is left to ReadScreenDump to judge.
bool ReadScreenFile(const std::string &path, ScreenCapture *screen) {
    std::string bytes = ReadFileBytes(path);
    if (bytes.compare(0, 7, "cursor ") == 0) return ParseScreenText(bytes, screen);
    return ReadScreenDump(path, screen);
}

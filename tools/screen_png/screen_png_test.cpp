// The renderer: the console font's Unicode table gives every code page 437
// byte its glyph, and a known screen is drawn exactly as its reference
// picture, so that a broken font lookup, palette or PNG writer shows.
#include <gtest/gtest.h>

#include "screen_png.h"

static const std::string kData = EMUSHIFT_PICTURE_DATA;

static VgaFont Font() {
    VgaFont font;
    std::string error;
    EXPECT_TRUE(LoadVgaFont(EMUSHIFT_VGA_FONT, &font, &error)) << error;
    return font;
}

// The IBM VGA font is laid out in code page 437's order, so the lookup
// through its table must land every byte on the glyph of its own number.
TEST(ScreenPng, FontTableFindsEachCodePage437Glyph) {
    VgaFont font = Font();
    ASSERT_EQ(16, font.height);
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(c, font.glyphOf[c]) << "byte " << c;
    // Byte 0 draws as a blank, like the space.
    EXPECT_EQ(font.glyphOf[' '], font.glyphOf[0]);
}

TEST(ScreenPng, KnownScreenMatchesItsReferencePicture) {
    ScreenCapture screen;
    ASSERT_TRUE(ReadScreenFile(kData + "/known-screen.txt", &screen));
    IndexedImage drawn = RenderScreen(screen, Font(), 0);
    EXPECT_EQ(640, drawn.width);
    EXPECT_EQ(400, drawn.height);

    IndexedImage reference;
    ASSERT_TRUE(DecodePng(ReadFileBytes(kData + "/known-screen.png"), &reference));
    ASSERT_EQ(reference.width, drawn.width);
    ASSERT_EQ(reference.height, drawn.height);
    size_t differ = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i)
        differ += drawn.pixels[i] != reference.pixels[i];
    EXPECT_EQ(0u, differ) << "pixels differ from known-screen.png; after a deliberate change "
                             "remake it with render_screen FONT known-screen.txt "
                             "known-screen.png all";
    // What the picture shows survives the PNG writer and reader.
    IndexedImage again;
    ASSERT_TRUE(DecodePng(EncodePng(drawn), &again));
    EXPECT_EQ(drawn.pixels, again.pixels);
}

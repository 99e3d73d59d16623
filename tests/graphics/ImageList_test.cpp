/*
 * Loads images by name through an ImageList and draws through off-screen RenderTargets, checking
 * the objects, counts, formats and screen pixels that result. The list tests compare pointers,
 * because sharing one loaded image or palette is the behaviour they protect, and count entries to
 * show what was or was not added. The target tests run on the GL screen of GlScreenTest and keep
 * one order: create the target, begin, draw, end, then draw the target itself and read the screen
 * back. Texture filter, blend mode and the view's shown-frame flag outlive a single call, so tests
 * set the ones they depend on.
 */
#include "BankWriter.h"
#include "GlTestScreen.h"
#include "TestImages.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/ImageList.h"
#include "graphics/gles/RenderTarget.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/display/cp_screen.h"
#include "support/TempFolders.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {


TEST(ImageList, LoadingANameTwiceGivesTheSameImage)
{
    ImageList list;
    EXPECT_EQ(list.Find("anything"), -1);
    Image* first = list.Load(imageFixture("rgba.png").c_str());
    ASSERT_NE(first, nullptr);
    // The name alone decides the match: this call asks for kDisplay while the first asked for no
    // format, and it still gets the first object back, so the count stays at 1.
    EXPECT_EQ(list.LoadFormatted(imageFixture("rgba.png").c_str(), kDisplay), first);
    EXPECT_EQ(list.GetCount(), 1);
    Image* second = list.Load(imageFixture("bits24.bmp").c_str(), &kDisplay);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(PixelFormat::Equals(second->format, kDisplay)); // converted on load
    EXPECT_EQ(list.Find(imageFixture("bits24.bmp").c_str()), 1);
    EXPECT_EQ(list.GetByIndex(1), second);
    EXPECT_EQ(list.GetByIndex(2), nullptr);
    // A failed load leaves the list as it was.
    testing::internal::CaptureStdout();
    // The failure text is looked for in both streams joined together, so it does not matter which
    // of them it is printed to.
    testing::internal::CaptureStderr();
    EXPECT_EQ(list.Load(imageFixture("missing.png").c_str()), nullptr);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("at engine/src/imagelist:106"), std::string::npos);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetByIndex(1), second);
    // Indexed access stays right when images are added after it was first used.
    ASSERT_NE(list.Load(imageFixture("bits8.bmp").c_str()), nullptr);
    // Index 2 gave null earlier in this test, when two images were listed. A lookup table built at
    // that first access and not refreshed would still give null here.
    EXPECT_NE(list.GetByIndex(2), nullptr);
}

TEST(ImageList, ABankImageIsTakenFromTheBankAndNotListed)
{
    TempFolders folders;
    BankWriter writer;
    Image art;
    ASSERT_TRUE(art.Load(imageFixture("rgb.png").c_str()));
    writer.AddImage("hero", art, nullptr);
    ASSERT_TRUE(writer.Write(folders.Data("b.bbk"), false));
    BankFile bank;
    ASSERT_TRUE(bank.Load(folders.Data("b.bbk").c_str(), false, nullptr));
    ImageList list;
    // The bank entry is called "hero" while the request has a folder and an extension, so neither
    // takes part in the match. Pointer equality shows that the bank's own image is handed out, not
    // a copy, and the list gains no entry for it.
    EXPECT_EQ(list.Load("weapdata\\hero.png", nullptr, &bank), bank.GetImage("hero"));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ImageList, PalettesDifferingOnlyInTheFourthByteAreShared)
{
    TempFolders folders;
    std::vector<uint8_t> other = readBytes(imageFixture("bits8.bmp"));
    // A BMP has 14 bytes of file header and 40 of info header before its palette, so entry 0
    // starts at byte 54. Its entries are blue, green, red and a spare byte, which puts the changed
    // one at 57 and leaves the visible colour as it was.
    other[54 + 3] = 0x77; // the fourth byte of entry 0
    writeBytes(folders.Temp("other.bmp"), other);
    ImageList list;
    Image* a = list.Load(imageFixture("bits8.bmp").c_str(), &kDisplay);
    Image* b = list.Load(folders.Temp("other.bmp").c_str(), &kDisplay);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->palette, b->palette);
    EXPECT_EQ(list.GetPaletteCount(), 1);
    // Asking for kDisplay turned the 24-bit fixture into display pixels in the first test, but an
    // 8-bit picture keeps its index bytes and has its palette entries converted instead. Entry 1
    // becomes 0x00FE0D07, with red in the lowest byte and the top byte 0.
    EXPECT_EQ(a->format.bitsPerPixel, 8);
    // Palette colours are converted for the format: entry 1 of the fixture is (7, 13, 254).
    EXPECT_EQ(a->palette->entries32[1], 7u | 13u << 8 | 254u << 16);
}

// An 8-bit picture keeps the values it was drawn with; a deeper one is converted, opaque.
TEST(ImageList, KeepingIndexedLeavesEightBitPicturesTheirBytes)
{
    ImageList list;
    Image asRead;
    ASSERT_TRUE(asRead.Load(imageFixture("bits8.bmp").c_str()));
    Image* indexed = list.LoadKeepingIndexed(imageFixture("bits8.bmp").c_str(), kDisplay);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->format.bitsPerPixel, 8);
    ASSERT_NE(indexed->palette, nullptr);
    // Rows are compared one by one and over the width alone, since the two images may differ in
    // pitch and the padding after a row is not picture data.
    for (int y = 0; y < asRead.height; ++y)
        EXPECT_EQ(std::memcmp(indexed->pixels + y * indexed->pitch, asRead.pixels + y * asRead.pitch,
                              size_t(asRead.width)),
                  0)
            << "row " << y;
    EXPECT_EQ(list.LoadKeepingIndexed(imageFixture("bits8.bmp").c_str(), kDisplay), indexed);

    Image* deep = list.LoadKeepingIndexed(imageFixture("bits24.bmp").c_str(), kDisplay);
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(PixelFormat::Equals(deep->format, kDisplay));
    uint32_t first = 0;
    // Reads the first pixel as one 32-bit value. All bits of the alpha mask must be set, because
    // the 24-bit source has no alpha of its own to carry over.
    std::memcpy(&first, deep->pixels, 4);
    EXPECT_EQ(first & kDisplay.alphaMask, kDisplay.alphaMask);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ImageList, ReformattingReloadsConvertedImagesButNotSvgOnes)
{
    TempFolders folders;
    writeTextFile(folders.Temp("dot.svg"), "<svg width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>");
    ImageList list;
    Image* bmp = list.LoadFormatted(imageFixture("bits24.bmp").c_str(), kDisplay);
    Image* svg = list.LoadSVGFormatted(folders.Temp("dot.svg").c_str(), kDisplay, 1.0);
    ASSERT_NE(bmp, nullptr);
    ASSERT_NE(svg, nullptr);
    const PixelFormat sixteen = PixelFormat::Make(16, 0xf800, 0x7e0, 0x1f, 0);
    testing::internal::CaptureStderr();
    // The call succeeds even though the SVG entry cannot be read again as an image file: that
    // entry keeps its 32-bit pixels and a line is logged, while the bitmap changes to 16 bits
    // inside the same Image object, so pointers held by callers stay good.
    EXPECT_TRUE(list.ReformatAll(sixteen));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bmp->format.bitsPerPixel, 16);
    EXPECT_EQ(svg->format.bitsPerPixel, 32);
    EXPECT_NE(log.find("Attempted to ReformatFromImageFile() with invalid file"), std::string::npos);
}

using ImageListSheetTest = GlScreenTest;

TEST_F(ImageListSheetTest, ListsGoOnSheetsOnceAndUploadWhatIsNew)
{
    ImageList list;
    ASSERT_NE(list.Load(imageFixture("rgba.png").c_str()), nullptr);
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    EXPECT_TRUE(list.AddToSpriteSheet(&sheet, false));
    EXPECT_TRUE(list.RecreateTextures(&sheet, true));
    ASSERT_NE(list.Load(imageFixture("rgb.png").c_str()), nullptr);
    // The first image already has its place on the sheet, so adding must pass over it: two sprites
    // result, not three, and one dirty mark is left for UpdateSprites to clear. The new image gets
    // sprite index 1, counted from 0.
    EXPECT_TRUE(list.AddNewToSpriteSheet(&sheet, false));
    EXPECT_EQ(sheet.GetSpriteCount(), 2);
    EXPECT_EQ(sheet.GetDirtyCount(), 1);
    EXPECT_TRUE(list.UpdateSprites(&sheet));
    EXPECT_EQ(sheet.GetDirtyCount(), 0);
    EXPECT_EQ(list.GetByIndex(1)->spriteIndex, 1);
}

using RenderTargetTest = GlScreenTest;

TEST_F(RenderTargetTest, TexturesArePowersOfTwoAroundTheSize)
{
    // Each side is rounded up by itself to a power of two, so 800 x 600 needs 1024 x 1024 and 3 x
    // 2 needs 4 x 2. A side of 2 stays, while a side of 1 still gets 2.
    struct Case {
        int w, h, tw, th;
    } cases[] = {{800, 600, 1024, 1024}, {1, 1, 2, 2}, {2, 2, 2, 2}, {3, 2, 4, 2}};
    for (const Case& c : cases) {
        RenderTarget target;
        target.Create(c.w, c.h);
        int tw, th;
        target.GetTextureSize(&tw, &th);
        EXPECT_EQ(tw, c.tw);
        EXPECT_EQ(th, c.th);
        EXPECT_GE(target.GetTexture(), 0);
    }
}

TEST_F(RenderTargetTest, WhatIsDrawnIntoTheTargetShowsAtItsOffset)
{
    RenderTarget target;
    target.Create(40, 30);
    EXPECT_EQ(target.Draw(false, 0, 0, 1, 1, 1, 1), 0); // never rendered
    ASSERT_TRUE(target.Begin());
    cp_3d_clear(0, 0, 1, 1);
    // One red pixel on blue marks the target's corner. Drawn at (100, 50) it must land on exactly
    // that screen point, with blue at (110, 60) inside the picture and the screen's black at (99,
    // 50), one column to the left.
    cp_3d_fillRect(0, 0, 0, 0, 1, 0, 0, 1); // pixel (0, 0)
    target.End();
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setTextureFilter(1);
    EXPECT_EQ(target.Draw(false, 100, 50, 1, 1, 1, 1), 1);
    EXPECT_TRUE(nearRgba(readPixel(100, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(110, 60), {0, 0, 255, 255}));
    EXPECT_TRUE(nearRgba(readPixel(99, 50), {0, 0, 0, 255}));

    // After a graphics reset the target is rebuilt empty and shows nothing until rendered again.
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    target.Rebuild();
    EXPECT_EQ(target.Draw(false, 100, 50, 1, 1, 1, 1), 0);
    ASSERT_TRUE(target.Begin());
    cp_3d_clear(0, 1, 0, 1);
    target.End();
    cp_3d_setTextureFilter(1);
    EXPECT_EQ(target.Draw(true, 10, 10, 1, 1, 1, 1), 1);
    EXPECT_TRUE(nearRgba(readPixel(20, 20), {0, 255, 0, 255}));
    target.Free();
    EXPECT_EQ(target.GetTexture(), -1);
    EXPECT_FALSE(target.Begin());
    EXPECT_EQ(target.Draw(false, 0, 0, 1, 1, 1, 1), 0);
}

// A run that leaves frames unseen still rasterises a target kept from frame to frame, but not
// one drawn anew in each frame: that one is drawn again in the frame that is seen.
TEST_F(RenderTargetTest, OnlyAKeptTargetIsRasterisedInAFrameNobodySees)
{
    RenderTarget kept, perFrame;
    kept.Create(8, 8);
    perFrame.Create(8, 8);
    // A green of 1 clears to pure green and a green of 0 to pure red, so the colour read later
    // tells which rendering survived. ASSERT_TRUE needs a function returning void, and its failure
    // leaves this lambda but not the test.
    auto render = [](RenderTarget& target, bool frameScoped, double green) {
        ASSERT_TRUE(frameScoped ? target.BeginFrame() : target.Begin());
        cp_3d_clear(1 - green, green, 0, 1);
        target.End();
    };
    auto shows = [&](RenderTarget& target) {
        cp_3d_clear(0, 0, 0, 1);
        EXPECT_EQ(target.Draw(false, 20, 20, 1, 1, 1, 1), 1);
        return readPixel(22, 22);
    };
    cp_3d_setTextureFilter(1);
    render(kept, false, 1);
    render(perFrame, true, 1);

    // The destructor turns showing back on when the block ends, so the reads that follow happen in
    // a seen frame.
    struct Unseen {
        Unseen() { GlScreenTest::view->SetShowsFrame(false); }
        ~Unseen() { GlScreenTest::view->SetShowsFrame(true); }
    };
    {
        Unseen unseen;
        render(kept, false, 0);
        render(perFrame, true, 0);
    }
    EXPECT_TRUE(nearRgba(shows(kept), {255, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(shows(perFrame), {0, 255, 0, 255})) << "left as the last seen frame drew it";
    render(perFrame, true, 0);
    EXPECT_TRUE(nearRgba(shows(perFrame), {255, 0, 0, 255}));
}

// A target whose first rendering falls in a frame nobody sees is, in the next seen frame,
// the empty (clear) picture a fresh target shows, and takes what is drawn into it then.
TEST_F(RenderTargetTest, ATargetFirstRenderedUnseenIsEmptyWhenFirstSeen)
{
    RenderTarget target;
    target.Create(8, 8);
    GlScreenTest::view->SetShowsFrame(false);
    ASSERT_TRUE(target.BeginFrame());
    cp_3d_clear(0, 0, 1, 1);
    target.End();
    GlScreenTest::view->SetShowsFrame(true);
    cp_3d_setTextureFilter(1);
    cp_3d_setBlendMode(1);
    cp_3d_clear(1, 0, 0, 1);
    // Draw reports 1 because the target counts as rendered, although the unseen blue never reached
    // it. Its pixels are clear, so with blending on, the red screen remains.
    EXPECT_EQ(target.Draw(false, 20, 20, 1, 1, 1, 1), 1);
    EXPECT_TRUE(nearRgba(readPixel(22, 22), {255, 0, 0, 255})) << "clear, the screen's red shows through";
    ASSERT_TRUE(target.BeginFrame());
    cp_3d_clear(0, 1, 0, 1);
    target.End();
    EXPECT_EQ(target.Draw(false, 20, 20, 1, 1, 1, 1), 1);
    EXPECT_TRUE(nearRgba(readPixel(22, 22), {0, 255, 0, 255}));
}

// Uses plain TEST without the GL fixture. Create then leaves the texture index at -1, Begin
// refuses, and End must tolerate being called after that refusal.
TEST(RenderTargetNoGl, WithoutOpenGLNothingIsRendered)
{
    RenderTarget target;
    testing::internal::CaptureStderr();
    target.Create(16, 16);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(target.GetTexture(), -1);
    EXPECT_FALSE(target.Begin());
    target.End();
    EXPECT_EQ(target.Draw(false, 0, 0, 1, 1, 1, 1), 0);
}

} // namespace

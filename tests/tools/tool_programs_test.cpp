// The content tools as the build runs them: their command lines, files and failures.
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "platform/audio/WavFile.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Returns the raw status of the shell, which is 0 only for success; any other result has to go
// through exitCode to be compared. The shell splits the arguments at spaces, so the paths in them
// must have none.
int run(const char* tool, const std::string& arguments)
{
    return std::system((std::string(tool) + " " + arguments + " >/dev/null 2>&1").c_str());
}

// The raw status is not the code itself: on Linux an exit with 2 comes back as 512. A program that
// did not end normally gives -1, which matches no code expected here.
int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* kArrow = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
  <rect x="12" y="2" width="4" height="6" fill="#ff0000"/></svg>)";

} // namespace

TEST(BankTool, ScalesAndTrimsThePicturesThatFollowItsOptions)
{
    TempFolders folders;
    writeTextFile(folders.Temp("plain.svg"), kArrow);
    writeTextFile(folders.Temp("trimmed.svg"), kArrow);
    const std::string bank = folders.Temp("art.bbk");
    // An option holds for the pictures after it: the scale reaches both, the trim only the second.
    ASSERT_EQ(run(BANK_TOOL, "build " + bank + " --scale 2 " + folders.Temp("plain.svg") + " --trim " +
                                 folders.Temp("trimmed.svg")),
              0);
    BankFile loaded;
    ASSERT_TRUE(loaded.Load(bank.c_str(), false, nullptr));
    const Image* plain = loaded.GetImage("plain");
    const Image* trimmed = loaded.GetImage("trimmed");
    ASSERT_TRUE(plain && trimmed);
    EXPECT_EQ(plain->width, 40);
    EXPECT_EQ(plain->height, 20);
    // Only the red bar is kept, and its place in the whole picture.
    EXPECT_EQ(trimmed->width, 8);
    // The bar is 4 x 6 at (12, 2) in a 20 x 10 picture. Doubled, that is 8 x 12 at (24, 4) in 40 x
    // 20.
    EXPECT_EQ(trimmed->height, 12);
    EXPECT_EQ(trimmed->xOffset, 24);
    EXPECT_EQ(trimmed->yOffset, 4);
    EXPECT_EQ(trimmed->fullWidth, 40);
    EXPECT_EQ(trimmed->fullHeight, 20);

    // A picture taken out keeps its transparency.
    const std::string out = folders.Temp("plain.png");
    ASSERT_EQ(run(BANK_TOOL, "extract " + bank + " plain " + out), 0);
    Image back;
    ASSERT_TRUE(back.LoadPNG(out.c_str()));
    ASSERT_NE(back.alphaImage, nullptr);
    EXPECT_EQ(back.alphaImage->pixels[0], 0);
    // Column 28 of row 10 lies in the doubled bar, which spans columns 24 to 31 and rows 4 to 15;
    // the pixel at index 0 is the empty corner.
    EXPECT_EQ(back.alphaImage->pixels[10 * back.alphaImage->pitch + 28], 255);

    // An option value that makes no sense ends with 2, while a picture that cannot be found, on
    // disk or in the bank, ends with 1.
    EXPECT_EQ(exitCode(run(BANK_TOOL, "build " + bank + " --scale 0 " + folders.Temp("plain.svg"))), 2);
    EXPECT_EQ(exitCode(run(BANK_TOOL, "build " + bank + " " + folders.Temp("missing.svg"))), 1);
    EXPECT_EQ(exitCode(run(BANK_TOOL, "extract " + bank + " nothing " + out)), 1);
}

TEST(BankTool, StoresGreyPicturesWithAlphaInColour)
{
    // 4 x 2 pixels: grey 40, 100, 160, 220 across, alpha 255 on the top row and 155 below.
    TempFolders folders;
    const std::string bank = folders.Temp("grey.bbk");
    ASSERT_EQ(run(BANK_TOOL, "build " + bank + " " + TOOL_FIXTURES "/greyAlpha.png"), 0);
    BankFile loaded;
    ASSERT_TRUE(loaded.Load(bank.c_str(), false, nullptr));
    const Image* image = loaded.GetImage("greyAlpha");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->format.bitsPerPixel, 32);
    const PixelFormat& f = image->format;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t p = 0;
            // The pixels are plain bytes, so the four are copied into an integer instead of being
            // read through a cast pointer.
            std::memcpy(&p, image->pixels + y * image->pitch + x * 4, 4);
            // The same grey is expected in both rows, so the colour must not have been multiplied
            // by the alpha of 155 below. Reading through the masks leaves the channel order open.
            const uint32_t grey = uint32_t(40 + 60 * x), alpha = uint32_t(255 - 100 * y);
            EXPECT_EQ((p & uint32_t(f.redMask)) >> f.redShift, grey) << x << ", " << y;
            EXPECT_EQ((p & uint32_t(f.greenMask)) >> f.greenShift, grey) << x << ", " << y;
            EXPECT_EQ((p & uint32_t(f.blueMask)) >> f.blueShift, grey) << x << ", " << y;
            EXPECT_EQ((p & uint32_t(f.alphaMask)) >> f.alphaShift, alpha) << x << ", " << y;
        }
}

TEST(SoundTool, WritesRecipesAndRefusesBrokenOnes)
{
    TempFolders folders;
    writeTextFile(folders.Temp("pop.sfx"), "rate 22050\nseconds 0.2\nlayer sine tone 300..900 decay 20\n");
    writeTextFile(folders.Temp("broken.sfx"), "seconds 0.2\nlayer kazoo\n");
    writeTextFile(folders.Temp("loop.song"), "length 4\ninstrument drum noise decay 30\npattern drum x . x .\n");
    const std::string wav = folders.Temp("pop.wav");
    ASSERT_EQ(run(SOUND_TOOL, wav + " --recipe " + folders.Temp("pop.sfx")), 0);
    WavFile pop;
    ASSERT_EQ(readWavFile(wav.c_str(), pop), WavError::None);
    EXPECT_EQ(pop.format.sampleRate, 22050u);
    // 0.2 seconds at 22050 samples a second are 4410 frames.
    EXPECT_EQ(pop.Frames(), 4410u);

    ASSERT_EQ(run(SOUND_TOOL, folders.Temp("loop.wav") + " --song " + folders.Temp("loop.song")), 0);
    WavFile loop;
    ASSERT_EQ(readWavFile(folders.Temp("loop.wav").c_str(), loop), WavError::None);
    // The song lasts half a second and names no rate, so 22050 frames mean it was rendered at
    // 44100.
    EXPECT_EQ(loop.Frames(), 22050u); // four steps of a quarter beat at 120 beats a minute

    // Unlike the bank tool, this one ends with 2 for a missing input as well as for a broken one,
    // and neither may leave an output file behind.
    EXPECT_EQ(exitCode(run(SOUND_TOOL, folders.Temp("x.wav") + " --recipe " + folders.Temp("broken.sfx"))), 2);
    EXPECT_EQ(exitCode(run(SOUND_TOOL, folders.Temp("x.wav") + " --recipe " + folders.Temp("missing.sfx"))), 2);
    EXPECT_FALSE(fileExists(folders.Temp("x.wav")));
    // The recipe is good here and only the output cannot be written, which is told apart by the
    // code 1.
    EXPECT_EQ(exitCode(run(SOUND_TOOL, folders.Temp("no/such/folder/x.wav") + " --recipe " + folders.Temp("pop.sfx"))),
              1);
}

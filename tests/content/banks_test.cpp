// The image banks the build makes hold every picture the game looks up by name, in the sizes,
// depths and frame series it relies on.
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const PixelFormat kRgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);

std::unique_ptr<BankFile> loadBuiltBank(const std::string& name)
{
    auto bank = std::make_unique<BankFile>();
    const std::string path = std::string(BUILT_DATA) + "/" + name + ".bbk";
    if (!bank->Load(path.c_str(), false, &kRgba))
        return nullptr;
    return bank;
}

// A frame series: the first frame's name and the count that follows it in bank order.
struct Series {
    const char* prefix;
    int count;
};

std::string frameName(const char* prefix, int k)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d", prefix, k);
    return name;
}

void expectSeries(const BankFile& bank, const Series& series)
{
    SCOPED_TRACE(series.prefix);
    const int first = bank.GetImageIndex(frameName(series.prefix, 1).c_str());
    ASSERT_GE(first, 0);
    // The game finds the first frame by name and the rest by position.
    for (int k = 1; k <= series.count; ++k) {
        const Image* frame = bank.GetImageAt(unsigned(first + k - 1));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(std::string(frame->name), frameName(series.prefix, k));
    }
    EXPECT_EQ(bank.GetImageIndex(frameName(series.prefix, series.count + 1).c_str()), -1);
}

// The visible box's centre of a trimmed frame, in its whole picture.
void boxCentre(const Image& image, double& x, double& y)
{
    x = image.xOffset + image.width / 2.0;
    y = image.yOffset + image.height / 2.0;
}

class BuiltBanks : public testing::Test {
protected:
    TempFolders folders; // bank loads write their fingerprint caches here
};

} // namespace

TEST_F(BuiltBanks, EveryBankHoldsThePicturesTheGameLooksUp)
{
    struct Case {
        const char* bank;
        std::vector<const char*> names;
    } cases[] = {
        {"native_art",
         {"palette", "badge1", "badge2", "circle_soft", "kvbackdrop", "crosshair", "player_arrow", "player_gradient",
          "thinking", "terraforming", "rock1", "rock2", "rock3", "rock4", "rock6", "profont_65", "st_sfont_65",
          "c64font_65"}},
        {"multires256_art",
         {"ipanel", "firebutton", "anglebutton", "powerbutton", "weaponbutton", "movebutton", "checkbutton",
          "leftarrowbutton", "rightarrowbutton", "moveleftbutton", "moverightbutton", "movetab", "angletab",
          "powertab", "powerbar", "powerknob", "anglebar", "anglebar_overlay", "weapon_popup", "beginbutton",
          "resumegame", "backarrow", "halo", "offscreen_arrow", "snapshot", "previous", "play", "replay", "pause",
          "resume", "next", "slower", "faster", "facebook_sharebutton", "twitter_sharebutton",
          "cameraroll_sharebutton", "shareicon_generic", "resultsrematch", "resultsaddfriend", "shop_inventory",
          "clock", "clock-large", "shop_larrow", "shop_rarrow", "quickpick", "trashcan", "dice", "gearbutton",
          "checkbox_on", "checkbox_off", "okbutton"}},
        {"icons128", {"ico_singleshot", "ico_bigshot", "ico_dirtball", "ico_digger", "ico_napalm"}},
        {"icons256", {"ico_singleshot", "ico_bigshot", "ico_dirtball", "ico_digger", "ico_napalm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        auto bank = loadBuiltBank(c.bank);
        ASSERT_NE(bank, nullptr);
        for (const char* name : c.names) {
            const Image* image = bank->GetImage(name);
            ASSERT_NE(image, nullptr) << name;
            EXPECT_GT(image->width * image->height, 0) << name;
        }
    }
}

TEST_F(BuiltBanks, TheNativeBankHoldsTheGamesColoursAndRock)
{
    auto bank = loadBuiltBank("native_art");
    ASSERT_NE(bank, nullptr);
    uint8_t colours[1024];
    ASSERT_TRUE(bank->GetPalette("palette", colours));
    EXPECT_EQ(colours[0] + colours[1] + colours[2], 0);            // black first
    EXPECT_EQ(colours[(36 * 5) * 4], 255);                       // then a cube of colours: pure red
    EXPECT_EQ(colours[255 * 4] + colours[255 * 4 + 1] + colours[255 * 4 + 2], 3 * 255); // white last

    // The strata are palette pictures at least as large as the terrain, never index 0 (the
    // transparent one), shaded from dark to light.
    for (const char* name : {"rock1", "rock2", "rock3", "rock4", "rock6"}) {
        SCOPED_TRACE(name);
        const Image* rock = bank->GetImage(name);
        ASSERT_NE(rock, nullptr);
        EXPECT_EQ(rock->format.bitsPerPixel, 8);
        EXPECT_GE(rock->width, 800);
        EXPECT_GE(rock->height, 425);
        EXPECT_GE(rock->paletteNumber, 0);
        int darkest = 255, lightest = 0;
        for (int y = 0; y < rock->height; ++y)
            for (int x = 0; x < rock->width; ++x) {
                const int v = rock->pixels[size_t(y) * size_t(rock->pitch) + size_t(x)];
                darkest = std::min(darkest, v);
                lightest = std::max(lightest, v);
            }
        EXPECT_GT(darkest, 0);
        EXPECT_GT(lightest - darkest, 60);
    }
}

TEST_F(BuiltBanks, TankFramesTurnAboutTheirPivots)
{
    auto bank = loadBuiltBank("native_art");
    ASSERT_NE(bank, nullptr);
    for (const Series& s : {Series{"graytank", 73}, Series{"blacktank", 73}, Series{"turret", 360}})
        expectSeries(*bank, s);

    // Every frame keeps the whole picture's size, so the game's placement (the ground point
    // and the barrel's pivot at 49, 38) holds for trimmed frames too.
    const int turret = bank->GetImageIndex("turret0001");
    for (int k = 0; k < 360; ++k) {
        const Image* frame = bank->GetImageAt(unsigned(turret + k));
        EXPECT_EQ(frame->fullWidth, 98);
        EXPECT_EQ(frame->fullHeight, 78);
    }
    // Frame k points k degrees clockwise from the right: right, down, left and up.
    struct {
        int frame;
        int dx, dy;
    } directions[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const auto& d : directions) {
        SCOPED_TRACE(d.frame);
        double x, y;
        boxCentre(*bank->GetImageAt(unsigned(turret + d.frame)), x, y);
        EXPECT_NEAR(x - 49, d.dx * 6.3, 1.5);
        EXPECT_NEAR(y - 38, d.dy * 6.3, 1.5);
    }
    // A hull on its side (90 degrees of tilt, frame 19) is tall and narrow, and a level hull
    // sits on the ground point.
    const Image* level = bank->GetImage("graytank0001");
    const Image* side = bank->GetImage("graytank0019");
    ASSERT_TRUE(level && side);
    EXPECT_GT(level->width, level->height);
    EXPECT_GT(side->height, side->width);
    EXPECT_NEAR(level->xOffset + level->width / 2.0, 49, 1.5);
    EXPECT_NEAR(level->yOffset + level->height, 38 + 3, 1.5);
}

TEST_F(BuiltBanks, MultiResolutionPicturesAreDrawnAtTheirBanksScale)
{
    auto multires = loadBuiltBank("multires256_art");
    auto small = loadBuiltBank("icons128");
    auto large = loadBuiltBank("icons256");
    ASSERT_TRUE(multires && small && large);
    expectSeries(*multires, {"spinner", 12});
    // The panel is 108 design units high at 2.56 pixels a unit; the spinner's frames are
    // squares of one size, turning in place.
    EXPECT_EQ(multires->GetImage("ipanel")->height, 277);
    const Image* spinner = multires->GetImage("spinner0001");
    for (int k = 1; k <= 12; ++k) {
        const Image* frame = multires->GetImage(frameName("spinner", k).c_str());
        EXPECT_EQ(frame->width, spinner->width);
        EXPECT_EQ(frame->height, spinner->width);
        EXPECT_EQ(frame->xOffset, 0);
    }
    // The two icon banks hold the same icons, one twice the size of the other.
    ASSERT_EQ(small->GetImageCount(), large->GetImageCount());
    for (int i = 0; i < small->GetImageCount(); ++i) {
        const Image* a = small->GetImageAt(unsigned(i));
        const Image* b = large->GetImage(a->name);
        ASSERT_NE(b, nullptr) << a->name;
        EXPECT_EQ(std::string(a->name).rfind("ico_", 0), 0u) << a->name;
        EXPECT_EQ(b->width, 2 * a->width);
    }
}

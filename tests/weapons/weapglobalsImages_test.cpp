// The weapon images, the sound cache and the pointer, as weapon scripts see them.
#include "WeapScriptFixture.h"

#include "weapons/packs/weaponImages.h"

#include "common/sound/SoundCache.h"
#include "graphics/images/Image.h"
#include "graphics/banks/ImageList.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"
#include "support/RecordingSfxEngine.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class ImageGlobalsTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        std::filesystem::create_directories(folders.Data("weapdata"));
    }
    // Saves the image as a file of the weapon data folder and loads it into the weapon image
    // list; its position there.
    int Add(const Image& image, const std::string& file)
    {
        const std::string path = "weapdata\\" + file;
        // The ASSERT macros of GoogleTest need a function returning void, so a failed step here is
        // only reported and the rest still runs. Callers check the returned position themselves.
        EXPECT_TRUE(image.SaveBMP(path.c_str()));
        EXPECT_NE(weaponImageList().Load(path.c_str()), nullptr) << path;
        return weaponImageList().Find(path.c_str());
    }
};

TEST_F(ImageGlobalsTest, ImagesAreFoundByTheirPathAndReadAtClampedPoints)
{
    // A 3 x 2 PNG with alpha: pixel (x, y) is red x, green y, blue 7 and alpha 40x + 10y + 5.
    std::filesystem::copy_file(IMAGE_FIXTURES "/picture.png", folders.Data("weapdata/globals_picture.png"));
    ASSERT_NE(weaponImageList().Load("weapdata\\globals_picture.png"), nullptr);
    const int withAlpha = weaponImageList().Find("weapdata\\globals_picture.png");
    Image indices;
    ASSERT_TRUE(indices.Create(2, 2));
    const int plain = Add(indices, "globals_indices.bmp");
    ASSERT_GE(withAlpha, 0);
    ASSERT_GE(plain, 0);

    const std::string p = std::to_string(withAlpha), i = std::to_string(plain);
    // Taken after both pictures are loaded, so that this number is the first position past the end
    // of the list.
    const std::string count = std::to_string(weaponImageList().GetCount());
    // Points outside the 3 x 2 picture move to the nearest pixel: (20, -20) becomes (2, 0) with
    // alpha 80 + 0 + 5 = 85, and (99, 99) becomes (2, 1) with 80 + 10 + 5 = 95. The text 217 is
    // red 2, green 1 and blue 7 joined. A path must match exactly, so another slash or other
    // capitals give -1, and a position outside the list reads as 0.
    const struct {
        std::string expression;
        const char* value;
    } cases[] = {
        {"getImagePosition('weapdata\\\\globals_picture.png')", p.c_str()},
        {"getImagePosition('weapdata/globals_picture.png')", "-1"},
        {"getImagePosition('WEAPDATA\\\\globals_picture.png')", "-1"},
        {"getImageWidth(" + p + ") .. 'x' .. getImageHeight(" + p + ")", "3x2"},
        {"getImageWidth(-1) + getImageHeight(-1) + getImageWidth(" + count + ")", "0"},
        {"getImageMask(" + p + ", 2, 1)", "95"},
        {"getImageMask(" + p + ", 20, -20)", "85"},
        {"getImageMask(" + i + ", 0, 0)", "0"},
        {"getImageMask(-1, 0, 0)", "0"},
        {"getImageRGBA(" + p + ", 2, 1).r .. getImageRGBA(" + p + ", 2, 1).g .. getImageRGBA(" + p + ", 2, 1).b",
         "217"},
        {"getImageRGBA(" + p + ", 99, 99).a", "95"},
        {"getImageRGBA(-1, 0, 0).r + getImageRGBA(-1, 0, 0).a", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// A display of 32 bits (a stand-in back end); the format goes back to none at the end.
struct ThirtyTwoBitDisplay {
    // Static because the back end's functions are lambdas without captures, which can reach only
    // static storage.
    static PixelFormat format;
    static constexpr CP_DISPLAY_BACKEND backend = {[](int, int, int) { return true; }, [] {},
                                                   [] { return format; }};
    // The back end and its format are in place before the mode is set, so that the mode change can
    // find 32 bits. The back end object is static, so the pointer handed over stays valid.
    ThirtyTwoBitDisplay()
    {
        cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
        cp_setDisplayBackend(&backend);
        format = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
        cp_setVideoMode(0, 0, 32, 0);
    }
    // The mode is set again while the back end is still installed and reports an empty format.
    // Only then is the back end taken away, so that no 32-bit format is left for later tests.
    ~ThirtyTwoBitDisplay()
    {
        format = PixelFormat{};
        cp_setVideoMode(0, 0, 32, 0);
        cp_setDisplayBackend(nullptr);
        cp_getAppDelegate().graphicsMode = CP_GRAPHICS_NONE;
    }
};
PixelFormat ThirtyTwoBitDisplay::format;

TEST_F(ImageGlobalsTest, UnderADisplayFormatEightBitPicturesKeepTheirIndicesAndPalette)
{
    Image indices, colours;
    ASSERT_TRUE(indices.Create(4, 4));
    static_cast<uint8_t*>(indices.pixels)[0] = 7;
    const PixelFormat rgb = PixelFormat::Make(24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_TRUE(colours.Create(4, 4, &rgb));
    // Both files are written before the display exists, so any change of depth seen below comes
    // from loading and not from saving.
    ASSERT_TRUE(indices.SaveBMP("weapdata\\frame8.bmp"));
    ASSERT_TRUE(colours.SaveBMP("weapdata\\frame24.bmp"));

    ThirtyTwoBitDisplay display;
    ASSERT_EQ(cp_getPixelFormat()->bitsPerPixel, 32);
    const Image* frame = loadWeaponImage("frame8.bmp");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->format.bitsPerPixel, 8) << "plasma and fire frames are read as indices";
    EXPECT_NE(frame->palette, nullptr) << "an explosion's palette image gives its colour table";
    EXPECT_EQ(static_cast<const uint8_t*>(frame->pixels)[0], 7);
    const Image* deep = loadWeaponImage("frame24.bmp");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->format.bitsPerPixel, 32);
}

TEST_F(ImageGlobalsTest, SoundsAreFoundByNameAndPlayedFromTheCache)
{
    SoundCache& cache = getSoundCache();
    const int beta = cache.CacheAdd("weapdata\\globals_beta.wav");
    cache.CacheAdd("weapdata\\globals_gamma.wav");
    // The names keep their positions after this call, as the lookups below show. The first
    // playSound then has to load its sound, which the recording engine notes.
    cache.CacheFreeAll();
    auto engine = std::make_unique<RecordingSfxEngine>();
    RecordingSfxEngine* sfx = engine.get();
    AudioPlayback::sharedInstance().setSfxEngine(std::move(engine));

    EXPECT_EQ(Eval("getSoundPosition('weapdata\\\\globals_beta.wav')"), std::to_string(beta));
    EXPECT_EQ(Eval("getSoundPosition('globals_beta.wav')"), "-1") << "the whole name";
    EXPECT_EQ(Eval("getSoundPositionWithSuffix('globals_beta.wav')"), std::to_string(beta));
    // Any ending of the name will do: amma.wav fits globals_gamma.wav but not globals_beta.wav.
    EXPECT_EQ(Eval("getSoundPositionWithSuffix('amma.wav') == getSoundPosition('weapdata\\\\globals_gamma.wav')"),
              "true");
    EXPECT_EQ(Eval("getSoundPositionWithSuffix('')"), "0") << "an empty text matches the first sound";
    EXPECT_EQ(Eval("getSoundPositionWithSuffix('no_such_sound.wav')"), "-1");

    ASSERT_EQ(Run("playSound(" + std::to_string(beta) + ")"), WEAPSCRIPT_OK);
    EXPECT_EQ(sfx->loads, std::vector<std::string>{"weapdata/globals_beta.wav"});
    EXPECT_EQ(sfx->plays.size(), 1u);
    ASSERT_EQ(Run("playSound(100000) playSound(-1)"), WEAPSCRIPT_OK);
    // Both positions fall back to sound 0. If beta is 0, that sound was loaded by the first play
    // and the count stays 1. Otherwise the first fallback loads it and the second reuses it, which
    // gives 2. The plays are 1 + 2 = 3 either way.
    EXPECT_EQ(sfx->loads.size(), beta == 0 ? 1u : 2u) << "out of range plays the first sound, loaded once";
    EXPECT_EQ(sfx->plays.size(), 3u);
    cache.CacheFreeAll();
}

TEST_F(ImageGlobalsTest, ThePointerIsTheFirstTouch)
{
    cp_getAppDelegate().touchArray[0] = {120, 45};
    EXPECT_EQ(Eval("pollmousex() .. ',' .. pollmousey()"), "120.0,45.0")
        << "screen pixels while the native sheet has no design transform";
    // The touch at (120, 45) is still set, so the 0 expected below comes from the missing host and
    // not from an empty touch.
    setRunningWeapScript(nullptr);
    lua_getglobal(L(), "pollmousex");
    ASSERT_EQ(lua_pcall(L(), 0, 1, 0), LUA_OK);
    EXPECT_EQ(lua_tonumber(L(), -1), 0) << "without a running host";
    lua_settop(L(), 0);
    cp_getAppDelegate().touchArray[0] = {};
}

} // namespace

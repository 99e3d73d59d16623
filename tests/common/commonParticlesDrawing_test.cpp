/*
 * Draws particle instances on a test screen and reads single pixels back to check their colour,
 * place and draw-once rule. The fixture writes a one-particle configuration to a file, loads it
 * and places instances of it; the tests then update, clear, draw and compare. The update must come
 * before the draw, since it brings the particle to life and makes instances drawable again for the
 * next frame.
 */
#include "GlTestScreen.h"

#include "common/art/commonParticles.h"
#include "common/art/commonSheets.h"
#include "particleConfigs.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

namespace {

// One still particle, 40 pixels wide, at the instance's position.
class CommonParticlesDrawing : public GlScreenTest {
protected:
    TempFolders folders;

    void SetUp() override
    {
        GlScreenTest::SetUp();
        // With false, instance positions are plain screen pixels; the native sheet test switches
        // to true to get design positions.
        setCommonParticles(false);
        initCommonParticles();
    }

    void TearDown() override
    {
        terminateCommonParticles();
        GlScreenTest::TearDown();
    }

    int load(const ConfigElements& changes)
    {
        ConfigElements elements = {{"maxParticles", "value=\"1\""},
                                   {"startParticleSize", "value=\"40\""},
                                   {"finishParticleSize", "value=\"40\""}};
        // Changes are applied after the defaults, so a test can also override the size or the
        // particle limit.
        for (const auto& [name, attributes] : changes)
            elements[name] = attributes;
        writeTextFile(folders.Data("one.pex"), particleConfig(elements));
        const int index = loadCommonParticleEmitter(folders.Data("one.pex").c_str(), false);
        if (index >= 0)
            getCommonParticleEmitter(index)->emissionRate = 1000; // born in the first step
        return index;
    }

    // The colour of a pixel; its alpha is the blending's business.
    static Rgba colorAt(int x, int y)
    {
        Rgba p = readPixel(x, y);
        p[3] = 0;
        return p;
    }

    static uint32_t start(int index, double x, double y, int group, double r, double g, double b, double a)
    {
        return startCommonParticles(index, false, false, group, false, nullptr, nullptr, nullptr, x, y, 0, 10, r, g, b,
                                    a, nullptr);
    }
};

TEST_F(CommonParticlesDrawing, EachInstanceIsDrawnOnceAFrameInItsTint)
{
    const int half = load({{"startColor", "red=\"1\" green=\"1\" blue=\"1\" alpha=\"0.5\""},
                           {"finishColor", "red=\"1\" green=\"1\" blue=\"1\" alpha=\"0.5\""}});
    ASSERT_GE(half, 0);
    start(half, 80, 100, 0, 1, 1, 1, 1);
    // The tint multiplies the particle's own colour: half-opaque white over black gives 0.5 * 255,
    // about 128, and the red tint leaves that in the red channel alone.
    start(half, 240, 100, 1, 1, 0, 0, 1);
    updateCommonParticles(0.01);

    cp_3d_clear(0, 0, 0, 1);
    drawCommonParticles(5); // no such group
    EXPECT_TRUE(nearRgba(colorAt(80, 100), {0, 0, 0, 0}));
    // Group 0 draws the first instance and -1 takes whatever is left of any group. Were the last
    // call to draw again, the 128 below would rise to 191.
    drawCommonParticles(0);
    drawCommonParticles(-1);
    drawCommonParticles(-1); // drawn already in this frame
    EXPECT_TRUE(nearRgba(colorAt(80, 100), {128, 128, 128, 0}, 2));
    EXPECT_TRUE(nearRgba(colorAt(240, 100), {128, 0, 0, 0}, 2));
    // The particle reaches 20 pixels to either side of its centre, so 25 is just outside it.
    EXPECT_TRUE(nearRgba(colorAt(80 + 25, 100), {0, 0, 0, 0}));
    EXPECT_EQ(cp_3d_getBlendMode(), 1);

    // The next update makes them drawable again.
    updateCommonParticles(0.01);
    drawCommonParticles(0);
    // The screen was not cleared, so the particle blends over its earlier self: 128 + 0.5 * 128 is
    // about 191.
    EXPECT_TRUE(nearRgba(colorAt(80, 100), {191, 191, 191, 0}, 2));
}

TEST_F(CommonParticlesDrawing, TexturesArePremultipliedAndLinear)
{
    // Source factor 1 is GL_ONE, which adds the colour unscaled, as premultiplied colours need.
    const int textured = load({{"texture", embeddedTexture(pngFileBytes(8, 8))},
                               {"blendFuncSource", "value=\"1\""}});
    ASSERT_GE(textured, 0);
    ASSERT_GE(getCommonParticleEmitter(textured)->texture->textureIndex, 0);
    start(textured, 160, 240, 0, 1, 1, 1, 1);
    updateCommonParticles(0.01);
    cp_3d_clear(0, 0, 0, 1);
    drawCommonParticles(-1);
    // Grey 128 of the file is 55 on the linear curve.
    EXPECT_TRUE(nearRgba(colorAt(160, 240), {55, 55, 55, 0}, 2));
}

TEST_F(CommonParticlesDrawing, DesignPositionsGoThroughTheNativeSheet)
{
    // 800 x 480 on 320 x 480: scale 0.4, the design rows start 144 pixels down.
    ASSERT_TRUE(createCommonNativeSheet());
    setCommonParticles(true);
    updateCommonParticleTransform();
    const int white = load({});
    // The centre lands at 400 * 0.4 = 160 across and 144 + 240 * 0.4 = 240 down.
    start(white, 400, 240, 0, 1, 1, 1, 1);
    updateCommonParticles(0.01);
    cp_3d_clear(0, 0, 0, 1);
    drawCommonParticles(-1);
    EXPECT_TRUE(nearRgba(colorAt(160, 240), {255, 255, 255, 0}, 2));
    EXPECT_TRUE(nearRgba(colorAt(160 + 12, 240), {0, 0, 0, 0})); // 40 design pixels are 16 here
    freeCommonNativeSheet();
}

} // namespace

#include "GlTestScreen.h"

#include "game/effects/GameParticleList.h"
#include "graphics/images/Image.h"
#include "scene/ViewScroller.h"

#include <gtest/gtest.h>

namespace {


class GameParticleListDrawing : public GlScreenTest {
protected:
    Image mask;
    GameParticleList list;

    // A 40 x 40 terrain whose right half is solid.
    void SetUp() override
    {
        GlScreenTest::SetUp();
        const PixelFormat mask8 = PixelFormat::Make(8, 0, 0, 0, 0xFF);
        ASSERT_TRUE(mask.Create(40, 40, &mask8));
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                mask.pixels[size_t(y) * size_t(mask.pitch) + size_t(x)] = 1;
        list.Init(10, 10, 0, &mask, false, 0, 384);
        cp_3d_clear(0, 0, 0, 1);
    }

    static Rgba colorAt(int x, int y)
    {
        Rgba p = readPixel(x, y);
        p[3] = 0;
        return p;
    }
};

TEST_F(GameParticleListDrawing, ParticlesInsideTheTerrainAreHidden)
{
    list.Add(255, 0, 0, 255, nullptr, 10.7, 10, 0, 0); // air
    list.Add(0, 255, 0, 255, nullptr, 30, 10, 0, 0);   // solid
    list.Add(0, 0, 255, 255, nullptr, 12, -3, 0, 0);   // above the terrain: outside the mask
    cp_3d_setTextureFilter(2);
    list.DrawAt({0, 0, 319, 479}, 0, -425);
    EXPECT_TRUE(nearRgba(colorAt(10, 435), {255, 0, 0, 0}));
    EXPECT_TRUE(nearRgba(colorAt(30, 435), {0, 0, 0, 0}));
    EXPECT_TRUE(nearRgba(colorAt(12, 422), {0, 0, 0, 0}));
    EXPECT_EQ(cp_3d_getTextureFilter(), 2);

    // Through the game view's scroller (the 40 x 40 terrain fitted into 320 x 320 pixels), and
    // only inside the clip rectangle.
    ViewScroller scroller;
    scroller.Init(40, 40, 0, 0, 319, 319, nullptr);
    list.Add(255, 255, 255, 255, nullptr, 15, 15, 0, 0);
    cp_3d_clear(0, 0, 0, 1);
    list.Draw(scroller, {0, 0, 100, 479}, 0, 0);
    const int x = scroller.ContentToScreenX(10), y = scroller.ContentToScreenY(10);
    ASSERT_GT(x, 60); // scaled up, not the terrain position itself
    EXPECT_TRUE(nearRgba(colorAt(x, y), {255, 0, 0, 0}));
    EXPECT_TRUE(nearRgba(colorAt(scroller.ContentToScreenX(15), scroller.ContentToScreenY(15)), {0, 0, 0, 0}));
}

} // namespace

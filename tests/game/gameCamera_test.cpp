#include "game/view/gameCamera.h"

#include <gtest/gtest.h>

namespace {

TEST(GameCameraZoom, ChoosesPerMode)
{
    struct Case {
        int mode;
        double p, f, viewWidth;
        double expected;
    };
    const double p = 0.5;
    const Case cases[] = {
        // Mode 1: the pixel zoom itself when it already fills the width.
        {1, p, 0.3, 240, p},
        // 2.6 p: 3p is nearer the view's width (800 x 2.6p) than 2p.
        {1, p, 2.6 * p, 800 * 2.6 * p, 3 * p},
        // The same fit on a view that is only 2.4p wide in terrain terms: a tie goes to the
        // larger multiple, anything narrower to the smaller one.
        {1, p, 2.6 * p, 800 * 2.5 * p, 3 * p},
        {1, p, 2.6 * p, 800 * 2.4 * p, 2 * p},
        // Mode 0: the first multiple reaching a fifteenth of p above the fit width.
        {0, p, 0.5, 400, 2 * p},
        {0, p, 0.45, 360, p},
        {0, p, 1.2, 960, 3 * p},
        // Mode 2 and any other: the fit width.
        {2, p, 1.7, 1360, 1.7},
        {5, p, 1.7, 1360, 1.7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(choosePixelZoom(c.mode, c.p, c.f, c.viewWidth), c.expected)
            << "mode " << c.mode << " f " << c.f << " width " << c.viewWidth;
}

TEST(GameCameraZoom, ScreenLockAnswersOne)
{
    for (int mode : {0, 1, 2}) {
        setGameCameraSettings(mode, true);
        EXPECT_EQ(computePixelZoom(), 1);
        EXPECT_EQ(cameraZoom(), 1);
    }
    setGameCameraSettings(0, false);
}

} // namespace

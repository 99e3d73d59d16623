// The terrain of the running match as the weapon scripts see it: its dirt mask (one byte per
// pixel, 0 air) and its colour image of the same size. The game hands in both images of its
// terrain; until it does, or while they have no pixels, the terrain is 0 x 0 and the terrain
// globals read 0 and change nothing.
#pragma once

class Image;

struct WeaponTerrain {
    Image* mask = nullptr;
    Image* image = nullptr;

    // The terrain's size: that of its mask.
    int Width() const;
    int Height() const;
};

WeaponTerrain& weaponTerrain();

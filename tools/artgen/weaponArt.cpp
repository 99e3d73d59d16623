/*
 * Draws heat spots and rocks pixel by pixel from a seeded generator, so equal arguments give equal
 * pictures. Both functions make their own Noise and draw from it once per pixel in row order,
 * before deciding whether the pixel is inside the shape; the grain at a position thus doesn't
 * depend on the outline. Sizes of zero or less give empty pictures.
 */
#include "weaponArt.h"

#include <algorithm>
#include <cmath>

namespace {

// A small seeded generator (xorshift), so the pictures never depend on the library's.
struct Noise {
    uint32_t state;
    // The + 1 gives seed 0 a state of 1; xorshift could never leave a state of 0.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits over 2 to the 24th: from 0 up to but not including 1.
        return (state & 0xffffff) / double(0x1000000);
    }
};

constexpr double kWeaponArtPi = 3.14159265358979;

} // namespace

std::vector<uint8_t> drawHeatSpot(int width, int height, int peak, double lift, uint32_t seed)
{
    std::vector<uint8_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    Noise noise(seed);
    // The ellipse reaches the centres of the border pixels, so the border stays 0.
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    // A picture one pixel wide or high has its centre at 0; the minimum of 0.5 avoids dividing by
    // 0.
    const double rx = std::max(cx, 0.5), ry = std::max(cy, 0.5);
    // `lift` is a share of the height: with 21 rows and 0.25 the hot point moves from row 10 up to
    // 4.75.
    const double hotY = cy - lift * height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            const double rim = 1 - std::sqrt(dx * dx + dy * dy);
            const double rough = 0.7 + 0.3 * noise.Next();
            if (rim <= 0)
                continue;
            // Hottest at the hot point, cooling towards the rim.
            const double hx = (x - cx) / rx, hy = (y - hotY) / ry;
            // Heat reaches 0 at 1.5 radii from the hot point. The rim factor below also fades the
            // outer half of the ellipse, and with the grain a peak of 200 gives 140 to 200 at the
            // centre of an unlifted spot.
            const double heat = std::clamp(1 - std::sqrt(hx * hx + hy * hy) / 1.5, 0.0, 1.0);
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint8_t(std::clamp(std::lround(peak * std::min(rim * 2, 1.0) * heat * rough), 0L, 255L));
        }
    return pixels;
}

RockPicture drawRock(int width, int height, uint32_t rgb, uint32_t seed)
{
    RockPicture rock;
    rock.width = std::max(width, 0);
    rock.height = std::max(height, 0);
    rock.mask.assign(size_t(rock.width) * size_t(rock.height), 0);
    rock.rgba.assign(rock.mask.size() * 4, 0);
    Noise noise(seed);
    // The outline: a radius per direction from three waves of seeded phase.
    double phase[3], size[3];
    // Phase and size are drawn in turn, so changing this order changes every rock. Each wave adds
    // at most 0.12, which keeps the radius between 0.44 and 1.16; bulges past 1 can be cut off by
    // the picture's border.
    for (int k = 0; k < 3; ++k) {
        phase[k] = noise.Next() * 2 * kWeaponArtPi;
        size[k] = 0.05 + 0.07 * noise.Next();
    }
    const double cx = (rock.width - 1) / 2.0, cy = (rock.height - 1) / 2.0;
    const double red = rgb >> 16 & 0xff, green = rgb >> 8 & 0xff, blue = rgb & 0xff;
    for (int y = 0; y < rock.height; ++y)
        for (int x = 0; x < rock.width; ++x) {
            const double dx = (x - cx) / (rock.width / 2.0), dy = (y - cy) / (rock.height / 2.0);
            const double a = std::atan2(dy, dx);
            double radius = 0.8;
            // The waves have 2, 3 and 4 whole periods per turn, so the outline closes without a
            // step where atan2 jumps from pi to -pi.
            for (int k = 0; k < 3; ++k)
                radius += size[k] * std::sin((k + 2) * a + phase[k]);
            const double speckle = noise.Next();
            if (std::sqrt(dx * dx + dy * dy) > radius)
                continue;
            const size_t at = size_t(y) * size_t(rock.width) + size_t(x);
            rock.mask[at] = 1;
            // Lit from the top left, darker towards the bottom right, with grains.
            const double light = std::clamp(1.0 - 0.25 * (dx + dy) + 0.2 * (speckle - 0.5), 0.4, 1.3);
            uint8_t* p = &rock.rgba[at * 4];
            p[0] = uint8_t(std::clamp(std::lround(red * light), 0L, 255L));
            p[1] = uint8_t(std::clamp(std::lround(green * light), 0L, 255L));
            p[2] = uint8_t(std::clamp(std::lround(blue * light), 0L, 255L));
            p[3] = 255;
        }
    return rock;
}

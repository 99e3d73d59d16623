/*
 * Works out each pixel on its own from its coordinates. Generate picks a style by name and calls
 * it for every pixel; the styles mix noise and cell distances, and both rest on hash, which turns
 * a lattice point, the seed and a salt into repeatable bits. The layers within a style use
 * different salts so that their patterns don't line up. The seed is a member that hash reads, so
 * it must be set before the first sample.
 */
#include "StrataTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// Eases 0..1 with zero slope at both ends, so the noise shows no creases where two lattice squares
// meet.
double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

double unitOf(uint32_t h)
{
    return double(h) / 4294967295.0;
}

} // namespace

const std::vector<std::string>& StrataTexture::Styles()
{
    static const std::vector<std::string> kStyles = {"grass", "pebbles", "sediment", "cobbles", "bedrock"};
    return kStyles;
}

uint32_t StrataTexture::hash(int32_t x, int32_t y, uint32_t salt) const
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ (seed + salt) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double StrataTexture::noise(double x, double y, uint32_t salt) const
{
    // floor and not a plain cast, which would round negative coordinates towards zero and break
    // the pattern there.
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double u = smooth(x - fx), v = smooth(y - fy);
    const double a = unitOf(hash(ix, iy, salt)), b = unitOf(hash(ix + 1, iy, salt));
    const double c = unitOf(hash(ix, iy + 1, salt)), d = unitOf(hash(ix + 1, iy + 1, salt));
    // Blends the four corners: u = v = 0 leaves a, u = v = 1 leaves d. Then 0..1 is stretched to
    // -1..1.
    return 2 * (a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v) - 1;
}

double StrataTexture::fractal(double x, double y, int octaves, uint32_t salt) const
{
    double sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x, y, salt + uint32_t(i) * 101);
        total += amplitude;
        x *= 2;
        y *= 2;
        amplitude *= 0.5;
    }
    // Keeps the result in -1..1: three octaves weigh 1 + 0.5 + 0.25 = 1.75. At least one octave is
    // needed, or this divides 0 by 0.
    return sum / total;
}

void StrataTexture::cells(double x, double y, double& nearest, double& second, uint32_t& cell) const
{
    const int32_t cx = int32_t(std::floor(x)), cy = int32_t(std::floor(y));
    nearest = second = 1e9;
    cell = 0;
    for (int32_t j = cy - 1; j <= cy + 1; ++j)
        for (int32_t i = cx - 1; i <= cx + 1; ++i) {
            const uint32_t h = hash(i, j, 7);
            // The point stays 0.15 to 0.85 across its cell, so points of neighbouring cells are at
            // least 0.3 apart.
            const double px = i + 0.15 + 0.7 * unitOf(h);
            const double py = j + 0.15 + 0.7 * unitOf(hash(i, j, 11));
            const double d = std::hypot(x - px, y - py);
            if (d < nearest) {
                second = nearest;
                nearest = d;
                cell = h;
            } else if (d < second) {
                second = d;
            }
        }
}

// Each style answers a brightness from 0 (darkest) to 1 (lightest).

double StrataTexture::grass(double x, double y) const
{
    // x runs 7.5 times as fast as y, which draws the noise out into upright streaks.
    const double blades = fractal(x * 0.9, y * 0.12, 3, 1);
    const double speckle = noise(x * 1.7, y * 1.7, 2);
    return 0.62 + 0.3 * blades + 0.08 * speckle;
}

double StrataTexture::pebbles(double x, double y) const
{
    double nearest, second;
    uint32_t cell;
    const double wobble = 0.35 * fractal(x * 0.08, y * 0.08, 2, 3);
    cells(x / 5.5 + wobble, y / 4.5, nearest, second, cell);
    // The two distances are equal on the border between stones, so the gap is 0 there and the
    // stone's shade drops to 35%; a difference of 0.25 gives the full shade.
    const double gap = std::clamp((second - nearest) * 4.0, 0.0, 1.0);
    const double stone = 0.55 + 0.25 * unitOf(cell) - 0.25 * nearest;
    return stone * (0.35 + 0.65 * smooth(gap)) + 0.05 * noise(x * 1.3, y * 1.3, 4);
}

double StrataTexture::sediment(double x, double y) const
{
    const double warp = 14.0 * fractal(x * 0.008, y * 0.02, 3, 5);
    const double bands = 0.6 * std::sin((y + warp) * 0.6) + 0.4 * std::sin((y + warp) * 1.7 + 1.3);
    const double grain = fractal(x * 0.3, y * 0.8, 3, 6);
    return 0.6 + 0.12 * bands + 0.22 * grain;
}

double StrataTexture::cobbles(double x, double y) const
{
    double nearest, second;
    uint32_t cell;
    cells(x / 13.0, y / 10.0, nearest, second, cell);
    const double gap = std::clamp((second - nearest) * 6.0, 0.0, 1.0);
    const double shade = 0.45 + 0.35 * unitOf(cell);
    const double relief = -0.18 * nearest + 0.08 * fractal(x * 0.2, y * 0.2, 3, 8);
    return (shade + relief) * (0.3 + 0.7 * smooth(gap));
}

double StrataTexture::bedrock(double x, double y) const
{
    const double ridge = 1.0 - std::fabs(fractal(x * 0.02, y * 0.035, 5, 9));
    const double crack = std::fabs(fractal(x * 0.03 + 13, y * 0.05, 4, 10));
    const double fine = noise(x * 0.8, y * 0.8, 12);
    double value = 0.25 + 0.55 * ridge * ridge + 0.06 * fine;
    // The factor climbs from 0.45 at the crack's centre to 1 at 0.035, so the crack has no hard
    // edge.
    if (crack < 0.035)
        value *= 0.45 + 0.55 * crack / 0.035;
    return value;
}

bool StrataTexture::Generate(const std::string& style, uint32_t newSeed, int newWidth, int newHeight)
{
    double (StrataTexture::*shade)(double, double) const = nullptr;
    if (style == "grass")
        shade = &StrataTexture::grass;
    else if (style == "pebbles")
        shade = &StrataTexture::pebbles;
    else if (style == "sediment")
        shade = &StrataTexture::sediment;
    else if (style == "cobbles")
        shade = &StrataTexture::cobbles;
    else if (style == "bedrock")
        shade = &StrataTexture::bedrock;
    // Checked before any member changes, so a refused call leaves the last picture intact.
    if (!shade || newWidth < 1 || newHeight < 1 || newWidth > 4096 || newHeight > 4096)
        return false;
    seed = newSeed;
    width = newWidth;
    height = newHeight;
    pixels.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double light = std::clamp((this->*shade)(x, y), 0.0, 1.0);
            // Light 0 gives 48, 0.5 gives 152 (151.5 rounded up) and 1 gives 255.
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(std::lround(kDarkest + light * (255 - kDarkest)));
        }
    return true;
}

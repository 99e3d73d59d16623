// The rock pictures of the ground's strata: 8-bit grey images drawn from seeded noise. The
// terrain tints each one with its band's colour, so only the light and shade of the rock live
// here: every value lies in a band well above black, and the same style, seed and size always
// give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class StrataTexture {
public:
    // The styles: "grass" (fine upright blades), "pebbles" (small rounded stones), "sediment"
    // (wavy horizontal layers), "cobbles" (large stones of mixed shade), "bedrock" (cracked
    // ridges).
    static const std::vector<std::string>& Styles();

    // False for an unknown style or a size outside 1..4096.
    bool Generate(const std::string& style, uint32_t seed, int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    // width x height bytes, rows top to bottom.
    const std::vector<uint8_t>& Pixels() const { return pixels; }

    // The lowest value any style writes.
    static constexpr int kDarkest = 48;

private:
    double grass(double x, double y) const;
    double pebbles(double x, double y) const;
    double sediment(double x, double y) const;
    double cobbles(double x, double y) const;
    double bedrock(double x, double y) const;

    // Smooth value noise in -1..1 with a lattice of one unit.
    double noise(double x, double y, uint32_t salt) const;
    // Octaves of noise, each twice as fine and half as strong.
    double fractal(double x, double y, int octaves, uint32_t salt) const;
    // Distances to the nearest and second nearest of the jittered cell points, and the
    // nearest point's cell hash.
    void cells(double x, double y, double& nearest, double& second, uint32_t& cell) const;
    uint32_t hash(int32_t x, int32_t y, uint32_t salt) const;

    uint32_t seed = 1;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Image banks, sprite packing and SVG rasterising: a 500-image bank loaded cold (bank, sheet
// built with pixels, cache written) and from its sprite cache; 100 sprites packed with and
// without pixels; a 512 x 512 drawing parsed and rasterised; the steps of drawing it reckoned,
// and those of a 16 x 5400 picture whose 30,000-point path crosses every row with every edge.
#include "BankWriter.h"
#include "HeadlessGlView.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgRasterizer.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const PixelFormat kRgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);

// A headless screen for the display format the sheets take, and a temporary folder for the
// caches, for the whole run.
struct Stage {
    // Declared first, so the view is destroyed last of the members, after the destructor body has
    // run.
    HeadlessGlView view{1280, 720};
    std::string folder;
    bool ready = false;

    Stage()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kv_image_bench_XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        // Both folders are set before the application name and the screen, so that whatever is
        // started below already finds them. setenv copies its value, so the temporary strings may
        // go.
        setenv("KELVADOR_TEMP_DIR", (folder + "/temp").c_str(), 1);
        setenv("KELVADOR_SAVE_DIR", (folder + "/save").c_str(), 1);
        cp_setAppName("Kelvador HD");
        // A failed context leaves ready false and skips the screen setup. The benchmarks that use
        // the stage test the flag and skip themselves instead of aborting the program.
        ready = view.initializeEAGL();
        if (!ready)
            return;
        cp_setGLView(&view);
        cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
        ready = cp_setVideoMode(0, 0, 32, 0);
    }
    ~Stage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Stage& stage()
{
    // Built on the first call, so a run filtered down to the SVG benchmarks starts no GL view. It
    // then lives until the program exits.
    static Stage s;
    return s;
}

// 500 32-bit images of 16 to 80 pixels a side, of seeded sizes and contents.
std::string writeBank()
{
    const std::string path = stage().folder + "/bench.bbk";
    // The first caller writes the bank and later ones reuse it, so both bank benchmarks read the
    // same file. It lies beside the temp folder, not in it, and so survives the clearing in the
    // cold benchmark.
    if (std::filesystem::exists(path))
        return path;
    std::mt19937 random(12345);
    BankWriter writer;
    for (int i = 0; i < 500; ++i) {
        Image image;
        // The remainder of 65 runs from 0 to 64, which gives sides of 16 to 80.
        image.Create(16 + int(random() % 65), 16 + int(random() % 65), &kRgba);
        for (int k = 0; k < image.dataSize; ++k)
            image.pixels[k] = uint8_t(random());
        writer.AddImage("image" + std::to_string(i), image, nullptr);
    }
    writer.Write(path, true);
    return path;
}

// The steps shared by the cold and cached loads. The sheet is given its size and screen transform
// first, then the bank is recorded as its source, and only then is it built. The bank is passed by
// address, and callers declare it before the sheet so that it is destroyed after it.
void buildSheet(BankFile& bank, SpriteSheet& sheet)
{
    sheet.Create(800, 480, 1024);
    sheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
    sheet.BeginRecording("bench");
    sheet.RecordRestoreEntry(&bank, false);
    sheet.BuildFromBank();
}

void BM_BankLoadCold(benchmark::State& state)
{
    if (!stage().ready) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const std::string path = writeBank();
    for (auto _ : state) {
        // Removing the temp folder leaves no sprite cache from the iteration before, so each load
        // is cold. The removal falls inside the timed loop and counts towards the result.
        std::filesystem::remove_all(stage().folder + "/temp");
        BankFile bank;
        bank.Load(path.c_str(), true, &kRgba);
        SpriteSheet sheet;
        buildSheet(bank, sheet);
        benchmark::DoNotOptimize(sheet.GetPageCount());
    }
}

void BM_BankLoadFromCache(benchmark::State& state)
{
    if (!stage().ready) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const std::string path = writeBank();
    {
        // An untimed load that fills the cache, needed because the cold benchmark may not have
        // run, or may have just cleared the folder. The inner scope destroys this bank and sheet
        // before timing starts.
        BankFile bank;
        bank.Load(path.c_str(), true, &kRgba);
        SpriteSheet sheet;
        buildSheet(bank, sheet);
    }
    for (auto _ : state) {
        BankFile bank;
        bank.Load(path.c_str(), true, &kRgba);
        SpriteSheet sheet;
        buildSheet(bank, sheet);
        benchmark::DoNotOptimize(sheet.GetPageCount());
    }
}

void BM_PackSprites(benchmark::State& state)
{
    if (!stage().ready) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const bool withPixels = state.range(0) != 0;
    std::mt19937 random(777);
    struct Source {
        int w, h;
        std::vector<uint32_t> pixels;
    };
    std::vector<Source> sources;
    for (int i = 0; i < 100; ++i) {
        // Sides run from 8 to 96. Braces evaluate left to right, so the width is always drawn
        // before the height, and the fixed seed gives both variants the same sprites.
        Source s{8 + int(random() % 89), 8 + int(random() % 89), {}};
        s.pixels.resize(size_t(s.w) * size_t(s.h));
        for (uint32_t& p : s.pixels)
            p = uint32_t(random());
        sources.push_back(std::move(s));
    }
    for (auto _ : state) {
        SpriteSheet sheet;
        sheet.Create(800, 480, 1024);
        // Argument 0 packs the layout alone and argument 1 handles the pixels too, so the
        // difference between the two results is the cost of the pixels.
        sheet.SetLayoutOnly(!withPixels);
        // The rectangle's last column and row are inclusive, hence w - 1 and h - 1. The row pitch
        // is in bytes, four to a pixel.
        for (const Source& s : sources)
            sheet.AddSprite(s.pixels.data(), s.w * 4, 0, 0, s.w - 1, s.h - 1, false);
        benchmark::DoNotOptimize(sheet.GetSpriteCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}

// Concentric rings, a grid of stroked stars and a row of curved paths.
std::string drawing()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\">\n";
    // 25 rings from radius 250 down to 10, largest first, so that each smaller one is painted over
    // those around it. Radius 250 gets the colour #fa0580 and radius 10 gets #0af580.
    for (int r = 250; r > 0; r -= 10) {
        char line[256];
        std::snprintf(line, sizeof line, "<circle cx=\"256\" cy=\"256\" r=\"%d\" fill=\"#%02x%02x80\" "
                                         "fill-opacity=\"0.6\"/>\n", r, r % 256, (255 - r) % 256);
        svg += line;
    }
    // 64 ten-pointed outlines in cells of 64 pixels, with centres from 32 to 480. The angle x * 11
    // + y * 7 turns neighbours differently, up to 126 degrees, so their edges meet the pixel grid
    // at many slopes.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            char line[512];
            std::snprintf(line, sizeof line,
                          "<path transform=\"translate(%d %d) rotate(%d)\" d=\"M0 -24 L7 -8 L24 -7 L11 4 L15 22 "
                          "L0 12 L-15 22 L-11 4 L-24 -7 L-7 -8 Z\" fill=\"#f2d15c\" stroke=\"#403010\" "
                          "stroke-width=\"2\" stroke-linejoin=\"round\"/>\n",
                          32 + x * 64, 32 + y * 64, x * 11 + y * 7);
            svg += line;
        }
    // Each curve starts where the last one ended: i = 1 runs from 32 to 64 with control points at
    // 42 and 54, and i = 15 ends at 512, the right side.
    for (int i = 0; i < 16; ++i) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "<path d=\"M%d 500 C%d 300 %d 300 %d 500\" fill=\"none\" stroke=\"#2060c0\" "
                      "stroke-width=\"3\" stroke-linecap=\"round\"/>\n",
                      i * 32, i * 32 + 10, i * 32 + 22, i * 32 + 32);
        svg += line;
    }
    return svg + "</svg>\n";
}

void BM_SvgRasterise512(benchmark::State& state)
{
    const std::string text = drawing();
    std::vector<uint8_t> pixels(512 * 512 * 4);
    for (auto _ : state) {
        SvgDocument document;
        parseSvg(text.data(), text.size(), document);
        // The buffer is reused, so it is cleared to let every iteration draw on blank pixels.
        // Parsing and clearing are timed along with the drawing.
        std::fill(pixels.begin(), pixels.end(), 0);
        rasterizeSvg(document, 0, 0, 1, pixels.data(), 512, 512, 512 * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The reckoning the loader makes before it draws a picture: the drawing above, and the path that
// would draw for a minute, which the reckoning refuses once it is past the allowance.
void BM_SvgDrawCost(benchmark::State& state)
{
    std::string text = drawing();
    int width = 512, height = 512;
    if (state.range(0) == 1) {
        width = 16;
        height = 5400;
        text = "<svg width=\"16\" height=\"5400\"><path fill=\"red\" d=\"M0 0";
        // Odd points lie at the bottom and even ones at the top, so every edge spans the full 5400
        // rows: (7, 5400), (14, 0), (5, 5400) and so on. With the starting point that makes 30,000
        // points.
        for (int i = 1; i < 30000; ++i)
            text += " L" + std::to_string(i * 7 % 16) + (i % 2 ? " 5400" : " 0");
        text += "\"/></svg>";
    }
    SvgDocument document;
    // Parsed once outside the loop, so only the reckoning is timed.
    parseSvg(text.data(), text.size(), document);
    for (auto _ : state)
        benchmark::DoNotOptimize(svgDrawCost(document, 0, 0, 1, width, height, kMaxSvgDrawSteps));
}

} // namespace

// The bank loads are reported in wall time, because time spent waiting on files would not show in
// processor time.
BENCHMARK(BM_BankLoadCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BankLoadFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackSprites)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SvgRasterise512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgDrawCost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

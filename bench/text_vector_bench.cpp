// Text through the TrueType glyph cache once every glyph is cached and on the sheet (building
// the triangles alone, and drawing them headless on llvmpipe), and the triangulation of a
// 1,000-point outline.
#include "HeadlessGlView.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/TTFont.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A line of text of `length` printable characters.
std::string sampleText(int length)
{
    // The phrase is 55 characters long and is appended whole until the text is long enough, then
    // cut to size. For a length of 100, two turns give 110 characters and the resize drops the
    // last 10; a length of 0 gives an empty string.
    const std::string words = "The quick brown fox jumps over the lazy dog 0123456789 ";
    std::string text;
    while (int(text.size()) < length)
        text += words;
    text.resize(size_t(length));
    return text;
}

// The sheet, the font and the cached string are all set up before the timed loop, so a round
// measures BuildStringTriangles alone. The output arrays are also allocated once and overwritten
// on every round.
void BM_GlyphTriangles(benchmark::State& state)
{
    SpriteSheet sheet;
    sheet.Create(800, 480, 1024);
    // Without a display the sheet only places the glyphs, which is all the layout reads.
    sheet.SetLayoutOnly(true);
    TTFont font;
    if (!font.Load(FONT_LATO_BOLD, 16, 96, nullptr, nullptr)) {
        state.SkipWithError("no font");
        return;
    }
    font.AttachSpriteSheet(&sheet, false);
    const std::string text = sampleText(int(state.range(0)));
    font.CacheString(text.c_str(), false);
    // Room for two triangles, six vertices, for each character. The colours need 24 bytes a
    // character, four for each vertex, so 100 characters take a capacity of 600 and 2,400 colour
    // bytes. The capacity and the four arrays must be changed together.
    const int capacity = 6 * int(text.size());
    std::vector<int32_t> textures(text.size() * 6);
    std::vector<Point2d> uvs(text.size() * 6), positions(text.size() * 6);
    std::vector<uint8_t> colors(text.size() * 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.BuildStringTriangles(text.c_str(), nullptr, textures.data(), uvs.data(),
                                                           positions.data(), colors.data(), capacity));
    // The rate counts every character of the text, spaces included.
    state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * double(text.size()),
                                                    benchmark::Counter::kIsRate);
}

void BM_GlyphsDrawn(benchmark::State& state)
{
    HeadlessGlView view(1280, 720);
    if (!view.initializeEAGL()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    cp_setGLView(&view);
    cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
    cp_setVideoMode(0, 0, 32, 0);
    {
        // The inner block ends the lives of the font and the sheet before the graphics mode is
        // switched off and the view is withdrawn. The font is declared after the sheet it points
        // to, so it is destroyed first.
        SpriteSheet sheet;
        sheet.Create(1280, 720, 1024);
        TTFont font;
        font.Load(FONT_LATO_BOLD, 16, 96, nullptr, nullptr);
        font.AttachSpriteSheet(&sheet, false);
        sheet.RecreateTextures(true);
        font.ResetDrawState();
        const std::string text = sampleText(int(state.range(0)));
        font.CacheString(text.c_str(), true);
        cp_3d_setBlendMode(1);
        for (auto _ : state) {
            cp_3d_beginFrame();
            cp_3d_clear(0, 0, 0, 1);
            // The lines start at y = 30 and are 30 apart, so the twentieth is at 600, still inside
            // the 720 rows of the view. More lines, or wider steps, could leave part of the text
            // outside and change what is drawn.
            for (int line = 0; line < 20; ++line)
                font.Draw(10, 30 + 30 * line, text.c_str());
            // Waits until the frame has been rasterised. Without it a round could end with the
            // drawing only queued, and its cost would fall outside the round that caused it.
            glFinish();
        }
        state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * 20 * double(text.size()),
                                                        benchmark::Counter::kIsRate);
    }
    cp_switchGraphicsMode(CP_GRAPHICS_NONE);
    cp_setGLView(nullptr);
}

// A star outline of `points` corners, in the winding the ear clipping takes.
void BM_TriangulateOutline(benchmark::State& state)
{
    const int points = int(state.range(0));
    std::vector<Segment2d> segments;
    std::vector<Point2d> corners;
    for (int i = 0; i < points; ++i) {
        // The negative step sets the winding, and even corners lie at radius 400, odd ones at 300.
        // The point count should be even, as 100 and 1,000 are, or the last and first corners
        // would both be outer ones.
        const double angle = -2 * M_PI * i / points;
        const double radius = i % 2 ? 300 : 400;
        corners.push_back({500 + radius * std::cos(angle), 500 + radius * std::sin(angle)});
    }
    // The modulo joins the last corner to the first: with 100 points, segment 99 runs from corner
    // 99 to corner 0 and closes the outline.
    for (int i = 0; i < points; ++i)
        segments.push_back({corners[size_t(i)], corners[size_t((i + 1) % points)]});
    VGrafx vg;
    for (auto _ : state) {
        if (!vg.TriangulateSegments(0, segments.data(), points)) {
            state.SkipWithError("triangulation failed");
            break;
        }
        benchmark::DoNotOptimize(vg.GetTrianglesRow(0).count);
    }
    state.counters["outlines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_GlyphTriangles)->Arg(100)->Arg(1000);
// Wall-clock time is used because llvmpipe can rasterise on threads of its own, whose work the
// benchmark thread's processor time would leave out.
BENCHMARK(BM_GlyphsDrawn)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TriangulateOutline)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

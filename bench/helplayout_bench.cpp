// Laying out a help page of a megabyte (plain words, and link and picture markup), as the help
// window does once for a page and a width.
#include "debug/help/helpLayout.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Repeats whole lines only, so no markup is cut in half, and stops while the page is still under
// 1048576 bytes. The line must not be empty, or the loop would not end.
std::string bigPage(const std::string& line)
{
    std::string page;
    while (page.size() + line.size() < (size_t(1) << 20))
        page += line;
    return page;
}

// Constant metrics keep fonts and image files out of the timing. Width is 7 per byte, so a
// five-letter word measures 35, and every picture name gets the same 51.2 x 51.2 answer.
HelpMetrics fixedMetrics()
{
    HelpMetrics metrics;
    metrics.indentStep = 21;
    metrics.bulletWidth = 20;
    metrics.itemSpacing = 4;
    for (float& height : metrics.lineHeight)
        height = 13;
    metrics.textWidth = [](int, const char* begin, const char* end) { return 7.0f * float(end - begin); };
    metrics.picture = [](const std::string&) { return HelpPictureSize{-1, 51.2f, 51.2f}; };
    return metrics;
}

void layOut(benchmark::State& state, const std::string& page)
{
    // The metrics are built once, outside the timing. Each iteration builds and also frees a whole
    // layout.
    const HelpMetrics metrics = fixedMetrics();
    for (auto _ : state) {
        HelpPageLayout layout = layoutHelpPage(page, metrics, 540);
        benchmark::DoNotOptimize(layout.runs.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

void BM_HelpLayoutWords(benchmark::State& state)
{
    layOut(state, bigPage("  * The quick brown fox jumps over the lazy dog, again and again.\n"));
}
BENCHMARK(BM_HelpLayoutWords)->Unit(benchmark::kMillisecond);

void BM_HelpLayoutLinksAndPictures(benchmark::State& state)
{
    // The picture callback ignores the name, so missing.png is never looked up by the metrics.
    layOut(state, bigPage("see [a link](Elsewhere) and ![a picture](missing.png) then\n"));
}
BENCHMARK(BM_HelpLayoutLinksAndPictures)->Unit(benchmark::kMillisecond);

} // namespace

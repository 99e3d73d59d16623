// The interface root at the scale of a busy screen: reading a document of 1,000 objects, a
// frame over 1,000 objects whose handlers run every frame, and 10,000 events delivered.
#include "graphics/Image.h"
#include "graphics/SpriteSheet.h"
#include "platform/cp_log.h"
#include "zoom/Zoom.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A root over a resource folder of its own, with the documents the benchmarks read.
struct Bench {
    SpriteSheet view;
    Image brush;
    Zoom zoom;

    Bench()
    {
        const auto folder = std::filesystem::temp_directory_path() / "kelvador-zoom-bench";
        std::filesystem::create_directories(folder / "zoom");
        setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
        setenv("KELVADOR_DATA", folder.c_str(), 1);
        std::filesystem::current_path(folder);
        cp_setAppName("Kelvador Bench");
        std::ofstream(folder / "fallback_unicode.ttf") << "font";
        view.Create(800, 480, 1024);
        brush.CreateDefault(4, 4);
        zoom.Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    }
};

// 10 panels of 10 rows of 9 objects (1,010 in all); each cell counts the frames it sees.
std::string document(const char* handler)
{
    std::string xml = "<ZOOM version=\"1\">\n";
    for (int panel = 0; panel < 10; ++panel) {
        xml += "<OBJECT id=\"panel" + std::to_string(panel) + "\" x=\"10\" y=\"10\" width=\"700\" height=\"400\">\n";
        for (int row = 0; row < 10; ++row) {
            xml += "  <OBJECT id=\"row\" y=\"" + std::to_string(row * 40) + "\" width=\"700\" height=\"40\">\n";
            for (int cell = 0; cell < 9; ++cell)
                xml += "    <OBJECT id=\"cell\" x=\"" + std::to_string(cell * 80) +
                       "\" width=\"80\" height=\"40\" r=\"0.5\"><Scripts>" + handler + "</Scripts></OBJECT>\n";
            xml += "  </OBJECT>\n";
        }
        xml += "</OBJECT>\n";
    }
    return xml + "</ZOOM>\n";
}

void write(const char* name, const std::string& text)
{
    std::ofstream(std::filesystem::current_path() / name) << text;
}

const char* const kCounter = "<OnDo>if not is_declared('frames') then declare('frames', 0) end "
                             "frames = frames + 1</OnDo><OnPing>return true</OnPing>";

void BM_LoadDocumentOf1000Objects(benchmark::State& state)
{
    Bench bench;
    write("zoom/thousand.xml", document(kCounter));
    for (auto _ : state) {
        bench.zoom.Reset();
        bench.zoom.Load("zoom/thousand.xml", false, true);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadDocumentOf1000Objects)->Unit(benchmark::kMillisecond);

void BM_FrameOf1000ObjectsWithHandlers(benchmark::State& state)
{
    Bench bench;
    write("zoom/thousand.xml", document(kCounter));
    bench.zoom.Load("zoom/thousand.xml", false, true);
    for (auto _ : state)
        bench.zoom.Update(0.004, 0.004);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000ObjectsWithHandlers)->Unit(benchmark::kMillisecond);

// 10,000 events posted to the objects and delivered by one fixed step; the handlers run in
// Lua, or (Native) are the game's C++ functions.
void dispatchEvents(benchmark::State& state, const char* handler)
{
    Bench bench;
    bench.zoom.RegisterNativeFunction("ping", [](ZObject&, const Kwargs&) { return true; });
    write("zoom/thousand.xml", document(handler));
    bench.zoom.Load("zoom/thousand.xml", false, true);
    std::vector<ZObject*> cells;
    bench.zoom.LookUpAllById(cells, "cell");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            cells[size_t(i) % cells.size()]->PostEventKwargs("OnPing", DispatchMode::UNICAST, 0,
                                                            {{"n", double(i)}}, 0);
        bench.zoom.ProcessPostedEvents(0.004);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_Dispatch10000Events(benchmark::State& state)
{
    dispatchEvents(state, kCounter);
}
BENCHMARK(BM_Dispatch10000Events)->Unit(benchmark::kMillisecond);

void BM_Dispatch10000EventsToNativeHandlers(benchmark::State& state)
{
    dispatchEvents(state, "<OnPing language=\"c\" function=\"ping\"/>");
}
BENCHMARK(BM_Dispatch10000EventsToNativeHandlers)->Unit(benchmark::kMillisecond);

} // namespace

// The interface root at the scale of a busy screen: reading a document of 1,000 objects (and
// of thousands nested or side by side), a frame over 1,000 objects whose handlers run every
// frame, and 10,000 events delivered.
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_log.h"
#include "zoom/model/Zoom.h"

#include <lua.h>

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

// Documents at the two extremes of shape: each object inside the one before (as deep as a
// document may nest), and thousands side by side under one panel. Loading should cost no
// more than the objects it makes.
std::string nestedDocument(int count)
{
    std::string xml = "<ZOOM version=\"1\">\n";
    for (int i = 0; i < count; ++i)
        xml += "<OBJECT id=\"o" + std::to_string(i) + "\" x=\"1\" y=\"1\" width=\"100\" height=\"100\">";
    for (int i = 0; i < count; ++i)
        xml += "</OBJECT>";
    return xml + "\n</ZOOM>\n";
}

std::string siblingDocument(int count)
{
    std::string xml = "<ZOOM version=\"1\">\n<OBJECT id=\"panel\" width=\"800\" height=\"480\">\n";
    for (int i = 0; i < count; ++i)
        xml += "  <OBJECT id=\"o" + std::to_string(i) + "\" x=\"" + std::to_string(i % 800) +
               "\" width=\"10\" height=\"10\"/>\n";
    return xml + "</OBJECT>\n</ZOOM>\n";
}

void loadDocument(benchmark::State& state, const std::string& xml)
{
    Bench bench;
    write("zoom/shaped.xml", xml);
    for (auto _ : state) {
        bench.zoom.Reset();
        if (!bench.zoom.Load("zoom/shaped.xml", false, true)) {
            state.SkipWithError("the document did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadNestedObjects(benchmark::State& state)
{
    loadDocument(state, nestedDocument(int(state.range(0))));
}
BENCHMARK(BM_LoadNestedObjects)->Arg(50)->Arg(250)->Unit(benchmark::kMillisecond);

void BM_LoadSiblingObjects(benchmark::State& state)
{
    loadDocument(state, siblingDocument(int(state.range(0))));
}
BENCHMARK(BM_LoadSiblingObjects)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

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

// One protected call from C++ of a Lua function given an interface object: the function does
// nothing (the bare call), reads a bound property, or calls a bound method.
void callOnObject(benchmark::State& state, const char* body)
{
    Bench bench;
    write("zoom/one.xml", "<ZOOM version=\"1\"><OBJECT id=\"one\" x=\"3\"/></ZOOM>\n");
    bench.zoom.Load("zoom/one.xml", false, true);
    const std::string source = std::string("benchmarked = function(o) ") + body + " end";
    bench.zoom.Lua_RunBuffer(ZOOM_RUN_HOST, source.data(), source.size(), "bench", nullptr);
    lua_State* L = bench.zoom.GetLuaState();
    lua_getglobal(L, "zoom");
    lua_getfield(L, -1, "LookUpById");
    lua_insert(L, -2);
    lua_pushstring(L, "one");
    lua_call(L, 2, 1);
    const int object = lua_gettop(L);
    lua_getglobal(L, "benchmarked");
    const int function = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, function);
        lua_pushvalue(L, object);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK)
            state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
}

void BM_LuaBarePcall(benchmark::State& state)
{
    callOnObject(state, "return 0");
}
BENCHMARK(BM_LuaBarePcall);

void BM_LuaPropertyRead(benchmark::State& state)
{
    callOnObject(state, "return o.renderX");
}
BENCHMARK(BM_LuaPropertyRead);

void BM_LuaMethodCall(benchmark::State& state)
{
    callOnObject(state, "return o:IsAttribute('x')");
}
BENCHMARK(BM_LuaMethodCall);

} // namespace

// Interface documents as the bulletin screen reads its downloads: an input is the plain text
// of "zoom\fuzz.xml", loaded without scripts. Properties: such a document runs no code (no
// handler is installed, its default Lua file and its saved scripting state stay unread); a
// load that fails leaves the tree as it was; and what loads is saved in a form that loads
// back to the same save. Its texts draw in a real font, and whatever sizes they ask for, the
// fonts kept, their glyphs and the glyph pages stay within the font cache's bounds.
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_log.h"
#include "text/fonts/FontCache.h"
#include "zoom/model/Zoom.h"

#include "fuzz/fuzzing.h"

#include <lua.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The save form of the console: every object and attribute, no serial numbers, no state.
constexpr uint32_t SAVE_FLAGS = 1023;

SpriteSheet g_view;
Image g_brush;
std::unique_ptr<Zoom> g_zoom;

bool anyHandler(const ZObject& object)
{
    if (!object.GetEventHandlers().empty())
        return true;
    for (const ZObject* child : object.GetChildren())
        if (anyHandler(*child))
            return true;
    return false;
}

// The mark that the document's default Lua file sets when it runs.
bool defaultFileRan()
{
    lua_State* L = g_zoom->GetLuaState();
    lua_getglobal(L, "ZGlobalENV");
    lua_getfield(L, -1, "fuzzRan");
    const bool ran = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return ran;
}

std::string saved()
{
    std::string text;
    g_zoom->Serialize(text, SAVE_FLAGS);
    return text;
}

void loadAndCheck(const uint8_t* data, size_t size)
{
    writeFuzzFile(fuzzFolders().Data("zoom/fuzz.xml"), data, size);
    g_zoom->Reset();
    const std::string empty = saved();

    const bool loaded = g_zoom->Load("zoom\\fuzz.xml", false, false);
    fuzzRequire(!anyHandler(g_zoom->Root()), "a document loaded without scripts installs no handler");
    fuzzRequire(!defaultFileRan(), "a document loaded without scripts runs no default Lua file");
    fuzzRequire(!g_zoom->IsDeserialized(), "a document loaded without scripts restores no scripting state");
    const FontCache& fonts = g_zoom->GetFontCache();
    fuzzRequire(fonts.GetFontCount() <= FontCache::kMaxFonts &&
                    fonts.GetGlyphAllowance().GetUsed() <= FontCache::kMaxGlyphPixels &&
                    g_zoom->GetGlyphSheet().GetPageBytes() <= FontCache::kMaxGlyphPageBytes,
                "the document's texts stay within the font cache's bounds");
    if (!loaded) {
        fuzzRequire(saved() == empty, "a failed load leaves the tree as it was");
        return;
    }

    const std::string first = saved();
    writeFuzzFile(fuzzFolders().Data("zoom/saved.xml"), first);
    g_zoom->Reset();
    fuzzRequire(g_zoom->Load("zoom\\saved.xml", false, false), "what was saved loads");
    fuzzRequire(saved() == first, "what was saved loads back to the same save");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzzFolders().Data());
    std::filesystem::create_directories(fuzzFolders().Data("zoom"));
    std::filesystem::copy_file(FONT_DEJAVU_SANS, fuzzFolders().Data("fallback_unicode.ttf"),
                               std::filesystem::copy_options::overwrite_existing);
    // A default Lua file that documents may name; it must never run.
    writeFuzzFile(fuzzFolders().Data("zoom/fuzz.lua"), "fuzzRan = true\n");
    cp_setAppName("Kelvador Fuzz");
    g_view.Create(800, 480, 1024);
    g_brush.CreateDefault(4, 4);
    g_zoom = std::make_unique<Zoom>();
    g_zoom->Init(&g_view, &g_brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    loadAndCheck(data, size);
    // Refused documents log; the log of a long run would fill the disk.
    std::filesystem::remove(fuzzFolders().Save("log.txt"));
    return 0;
}

// Interface documents as the bulletin screen reads its downloads: an input is the plain text
// of "zoom\fuzz.xml", loaded without scripts, beside pictures it may name ("zz.svg",
// "p.png", "big.png"). Properties: such a document runs no code (no handler is installed, its
// default Lua file and its saved scripting state stay unread); a load that fails leaves the
// tree as it was; what loads is saved in a form that loads back to the same save; and the
// whole document, whatever it repeats, holds no more elements than its bound and keeps
// pictures of no more work than one document's allowance: no more pictures than the files it
// may try, no more pixels than it may make; and, once updated, geometry (outlines, fills,
// picture meshes) within its geometry allowance, each element's part counted once.
// Its texts draw in a real font, and whatever sizes they ask for, the fonts kept, their
// glyphs and the glyph pages stay within the font cache's bounds. Every attribute of its
// first elements reads back within its range (attributeRanges.h).
#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
#include "graphics/images/pictureWork.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/FontCache.h"
#include "core/formats/treeNesting.h"
#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/attributeRanges.h"
#include "zoom/model/zmlText.h"
#include "zoom/widgets/ZGradient.h"
#include "zoom/widgets/ZImage.h"
#include "zoom/widgets/ZRectangle.h"
#include "zoom/widgets/ZShape.h"
#include "zoom/widgets/ZText.h"
#include "zoom/widgets/ZTextEdit.h"

#include "fuzz/fuzzing.h"

#include <lua.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// The save form of the console: every object and attribute, no serial numbers, no state.
constexpr uint32_t SAVE_FLAGS = 1023;

const PixelFormat kRgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// Pictures are converted to the layout without a window or a drawing context.
const CP_DISPLAY_BACKEND kRgbaDisplay = {
    [](int, int, int) { return true; },
    [] {},
    [] { return kRgba; },
};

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

// The pictures the caches hold for the one document loaded, and their pixels.
void checkPictureWork()
{
    uint64_t pictures = 0, pixels = 0;
    for (const auto& bank : g_zoom->ImageCacheBanks())
        for (int32_t i = 0; bank && i < bank->GetCount(); ++i) {
            const Image* image = bank->GetByIndex(i);
            ++pictures;
            pixels += uint64_t(image->width) * uint64_t(image->height);
        }
    fuzzRequire(pictures <= DocumentBudget::Limit(DocumentBudget::PICTURES) / kPictureFileSteps,
                "a document keeps no more pictures than its allowance lets it try");
    fuzzRequire(pixels <= DocumentBudget::Limit(DocumentBudget::PICTURES) / kPicturePixelSteps,
                "a document keeps no more pixels than its allowance lets it make");
}

// What the elements keep: the segments and triangles themselves, and the units their claims
// hold, summed for each document's allowance.
struct KeptGeometry {
    uint64_t pieces = 0;
    std::map<const DocumentBudget*, uint64_t> claimed;
};

// A text's triangles: its laid-out letters, and their copies placed and projected.
uint64_t textPieces(const EzText& block)
{
    return uint64_t(block.GetBaseMesh().TriangleCount()) + 2 * uint64_t(block.GetFinalMesh().TriangleCount());
}

void addGeometry(const ZObject& object, KeptGeometry& kept)
{
    const BudgetClaim* claim = nullptr;
    if (const auto* shape = dynamic_cast<const ZShape*>(&object)) {
        const ZShapeGeometry& g = shape->shape;
        kept.pieces += uint64_t(g.loaded.segments.count) + uint64_t(g.fitted.segments.count) +
                       uint64_t(g.fitted.triangles.count);
        claim = &g.claim;
    } else if (const auto* rectangle = dynamic_cast<const ZRectangle*>(&object)) {
        const ArraySet4& g = rectangle->geometry.shape;
        kept.pieces += uint64_t(g.segments.count) + uint64_t(g.triangles.count);
        claim = &rectangle->geometry.claim;
    } else if (const auto* image = dynamic_cast<const ZImage*>(&object)) {
        kept.pieces += uint64_t(image->renderer.DrawingMesh().Count()) + image->renderer.ScreenPositions().size();
        claim = &image->renderer.geometryClaim;
    } else if (const auto* gradient = dynamic_cast<const ZGradient*>(&object)) {
        kept.pieces += uint64_t(gradient->mesh.triangles.count) + uint64_t(gradient->screenTriangles.count);
        claim = &gradient->geometry;
    } else if (const auto* text = dynamic_cast<const ZText*>(&object)) {
        kept.pieces += textPieces(text->block);
        claim = &text->geometry;
    } else if (const auto* edit = dynamic_cast<const ZTextEdit*>(&object)) {
        kept.pieces += textPieces(edit->engine.block);
        claim = &edit->geometry;
    }
    if (claim && object.GetProject())
        kept.claimed[object.GetProject()->Budget().get()] += claim->Held();
    for (const ZObject* child : object.GetChildren())
        addGeometry(*child, kept);
}

void checkGeometry()
{
    KeptGeometry kept;
    addGeometry(g_zoom->Root(), kept);
    fuzzRequire(kept.pieces <= DocumentBudget::kGeometryUnits, "a document keeps no more geometry than its allowance");
    for (const auto& [allowance, held] : kept.claimed)
        fuzzRequire(allowance->Held(DocumentBudget::GEOMETRY) == held && held <= DocumentBudget::kGeometryUnits,
                    "a document's allowance holds what its elements keep, once");
}

// The attributes of the first elements in the tree's order against their ranges: the numbers
// of the declared ones finite, the texts of custom ones within their length. (What an element
// works out from its attributes, a text's natural width or its display text, may pass their
// ranges; what a document sets may not, which the attributes' own tests hold.)
void checkRanges()
{
    constexpr size_t kElementsChecked = 64;
    std::vector<const ZObject*> objects = {&g_zoom->Root()};
    for (size_t i = 0; i < objects.size() && i <= kElementsChecked; ++i) {
        const ZObject& object = *objects[i];
        for (const ZObject* child : object.GetChildren())
            objects.push_back(child);
        std::vector<const ZAttributeCatalogue*> catalogues = {&ZObject::attributeCatalogue()};
        if (const ZAttributeCatalogue* own = object.ClassCatalogue())
            catalogues.push_back(own);
        for (const ZAttributeCatalogue* catalogue : catalogues)
            for (const ZAttributeDescriptor& entry : catalogue->Entries()) {
                double number = 0;
                if (entry.range.kind == ZValueRange::NUMBER && parseNumber(object.GetAttribute(entry.name), &number))
                    fuzzRequire(std::isfinite(number), "an attribute's number is finite");
            }
        for (const auto& [name, text] : object.GetCustomAttributes())
            fuzzRequire(text.size() <= customAttributeRange().maxBytes, "a custom attribute's text is within its length");
    }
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

    fuzzRequire(g_zoom->ObjectCount() <= DocumentBudget::kElements + 1,
                "a document holds no more elements than its bound");
    checkPictureWork();
    checkRanges();
    const std::string first = saved();
    // The save form writes every number in full, a line per element, indented: one past what a
    // document may be is refused, as any.
    if (first.size() > DocumentBudget::kBytes ||
        xmlElementCount(first.data(), first.size(), DocumentBudget::kElements) > DocumentBudget::kElements)
        return;
    writeFuzzFile(fuzzFolders().Data("zoom/saved.xml"), first);
    g_zoom->Reset();
    fuzzRequire(g_zoom->Load("zoom\\saved.xml", false, false), "what was saved loads");
    fuzzRequire(saved() == first, "what was saved loads back to the same save");
    checkPictureWork();
    // Image meshes are built at the first update.
    g_zoom->Update(0.016, 0.016);
    checkGeometry();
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
    // Pictures for documents to name: a drawing of some cost, a small and a large raster.
    std::string squares;
    for (int i = 0; i < 8; ++i)
        squares += "<rect width=\"256\" height=\"256\" fill=\"#804020\" fill-opacity=\"0.5\"/>";
    writeFuzzFile(fuzzFolders().Data("zoom/zz.svg"), "<svg width=\"256\" height=\"256\">" + squares + "</svg>");
    Image picture;
    picture.Create(1024, 1024, &kRgba);
    picture.SavePNG(fuzzFolders().Data("zoom/big.png").c_str());
    picture.Create(4, 4, &kRgba);
    picture.SavePNG(fuzzFolders().Data("zoom/p.png").c_str());
    cp_setAppName("Kelvador Fuzz");
    cp_setDisplayBackend(&kRgbaDisplay);
    cp_switchGraphicsMode(CP_GRAPHICS_OPENGL);
    cp_switchGraphicsMode(CP_GRAPHICS_NONE);
    g_view.Create(800, 480, 1024);
    g_view.ComputeTransform(800, 480);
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
